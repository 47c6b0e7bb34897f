// Writes a customisation file from a readable description, so that an OEM
// can brand the program without other tools:
//
//   makecustomfile <description.txt> <VexCustomFile.dat>
//
// The description's format is explained in customisation/CustomFileFormat.h;
// file names in it are relative to the description's folder.

#include "customisation/CustomFileFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: makecustomfile <description.txt> <output file>\n");
        return 2;
    }
    QFile input(args[1]);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "makecustomfile: cannot read %s: %s\n", qPrintable(args[1]),
                     qPrintable(input.errorString()));
        return 1;
    }
    QString error;
    const auto bytes = customfile::BuildFromDescription(QString::fromUtf8(input.readAll()),
                                                        QFileInfo(args[1]).absolutePath(), &error);
    if (!bytes) {
        std::fprintf(stderr, "makecustomfile: %s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 1;
    }
    QSaveFile output(args[2]);
    if (!output.open(QIODevice::WriteOnly) || output.write(*bytes) != bytes->size() || !output.commit()) {
        std::fprintf(stderr, "makecustomfile: cannot write %s: %s\n", qPrintable(args[2]),
                     qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
