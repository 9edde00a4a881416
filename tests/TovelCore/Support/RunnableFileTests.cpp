/*
 * Writes small files into a temporary folder and checks which of them RunnableFile would treat as
 * something to run. The table varies name, content and execute bit separately, so it shows which
 * of them decides each case.
 */
#include "TovelCore/Support/RunnableFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RunnableFile, ProgramsScriptsAndEntriesAreRunnableDocumentsAreNot)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        // Converted from a C string, so the bytes end at the first NUL: the setup.exe row writes
        // three bytes.
        QByteArray content;
        bool executable;
        bool runnable;
    } cases[] = {
        {"Note.md", "# Note\n", false, false},
        {"Note with x bit.md", "# Note\n", true, false},
        {"plan.pdf", "%PDF-1.4\n", false, false},
        {"tool.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n", false, true},
        {"tool", "[Desktop Entry]\nType=Application\nExec=/bin/true\n", false, true},
        {"run.sh", "echo hi\n", false, true},
        {"notes", "#!/bin/sh\necho hi\n", true, true},
        {"notes.txt", "#!/bin/sh\necho hi\n", true, true},
        {"script.py", "print(1)\n", false, true},
        {"setup.exe", "MZ\x90\x00", false, true},
    };
    // The execute bit alone does not make a note runnable, and a .txt name does not hide an
    // executable "#!" script. The desktop entry is recognised without its extension too.
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing flushes the content, so the check reads the complete file from disk.
        file.close();
        if (c.executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        EXPECT_EQ(RunnableFile::isRunnable(path), c.runnable) << c.name;
    }
    // A real program, by its content under any name.
    const QString program = dir.filePath(QStringLiteral("copy.md"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    EXPECT_TRUE(RunnableFile::isRunnable(program));
}
