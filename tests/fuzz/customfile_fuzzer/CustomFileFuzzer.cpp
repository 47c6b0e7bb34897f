// The customisation file reader on arbitrary bytes: index, texts, colours,
// pictures, and the entries handed out afterwards.

#include "customisation/LumCustom.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace {

// One application object and one program folder for the whole run; the
// folder holds a good and a broken replacement picture.
struct Environment {
    Environment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The cipher key may be looked up in the settings store: a private one.
        qputenv("FOCIMO_SETTINGS_DIR", (folder.path() + QStringLiteral("/settings")).toUtf8());
        app = std::make_unique<QGuiApplication>(argc, argv);
        QDir(folder.path()).mkpath(QStringLiteral("Images"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(folder.filePath(QStringLiteral("Images/smalllogo.jpg")), "JPEG");
        QFile broken(folder.filePath(QStringLiteral("Images/VideoIPCam.jpg")));
        if (broken.open(QIODevice::WriteOnly))
            broken.write("\xFF\xD8\xFF broken");
    }
    int argc = 1;
    char name[8] = "fuzzer";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    QTemporaryDir folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Environment env;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    TLumCustom custom;
    custom.fAppPath = env.folder.path() + QLatin1Char('/');
    custom.LoadCustomData(bytes, false);

    // Every code the index names, once.
    bool seen[256] = {};
    QByteArray out;
    TVexBitmap bmp;
    for (const TCustomIndex& entry : std::as_const(custom.fIndex)) {
        if (seen[entry.VarName])
            continue;
        seen[entry.VarName] = true;
        custom.GetData(entry.VarName, &out);
        custom.GetBitmap(entry.VarName, &bmp, true);
    }
    custom.FillPlaceHolder(QStringLiteral("<COMPANYNAME> <PROGRAMNAME> <COPYRIGHT>"));

    TLumCustom strings;
    strings.LoadCustomData(bytes, true);
    return 0;
}
