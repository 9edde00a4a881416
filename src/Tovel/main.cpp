// The tovel program. Until the main window exists it loads the vault folder given as its
// argument (default: the current folder) and prints what it found.
#include "TovelCore/Vault/Vault.h"

#include <QCoreApplication>
#include <QDir>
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

    const Vault vault = Vault::open(folder);
    const QList<TovelNote> notes = vault.loadAllNotes();
    const qsizetype listed = vault.listNoteURLs().size();
    int markdown = 0;
    int boards = 0;
    int documents = 0;
    for (const TovelNote &note : notes) {
        if (note.isCanvas())
            ++boards;
        else if (note.isDocument())
            ++documents;
        else
            ++markdown;
    }
    const QStringList folders = vault.listFolderPaths();
    const QList<Vault::LinkedFolder> linked = vault.listLinkedFolders();
    qsizetype linkedNotes = 0;
    for (const Vault::LinkedFolder &link : linked)
        linkedNotes += Vault::notesInLinkedFolder(link.target, QFileInfo(link.link).fileName()).size();

    out << "Vault " << folder << ": " << markdown << " notes, " << boards << " boards, " << documents
        << " documents, " << folders.size() << " folders";
    if (!linked.isEmpty())
        out << ", " << linked.size() << " linked folders with " << linkedNotes << " notes";
    out << "\n";
    if (listed > notes.size())
        out << (listed - notes.size()) << " files could not be read\n";
    return 0;
}
