// The tovel program. Until the main window exists it loads the vault folder given as its
// argument (default: the current folder) with what the libraries can do so far and prints what
// it found.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tovel"));
    const QStringList args = QCoreApplication::arguments();
    const QString folder = QFileInfo(args.size() > 1 ? args.at(1) : QDir::currentPath()).absoluteFilePath();
    QTextStream out(stdout);
    if (!QFileInfo(folder).isDir()) {
        QTextStream(stderr) << "Not a folder: " << folder << "\n";
        return 1;
    }
    int notes = 0;
    int boards = 0;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.nextFileInfo());
        const QString suffix = info.suffix().toLower();
        if (suffix == u"md")
            ++notes;
        else if (suffix == u"canvas")
            ++boards;
    }
    out << "Vault " << folder << ": " << notes << " notes, " << boards << " boards\n";
    return 0;
}
