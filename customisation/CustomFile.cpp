// Reading the customisation file "VexCustomFile.dat".
//
// Layout (little-endian, packed): N as int16, N index entries of 13 bytes
// (code byte, int64 offset into the data area, int32 size), then the data
// area. The file is outside input: every position is checked against the
// bytes in memory before it is used, in 64-bit arithmetic with overflow
// checks, and a damaged file stops the reading where it turns bad.

#include "customisation/CustomFileFormat.h"
#include "customisation/LumCustom.h"
#include "platform/shell/RegularFile.h"
#include "utilities/StringCipher.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// One code byte, an int64 offset at +1 and an int32 size at +9, matching how LoadCustomData reads
// them.
constexpr int kIndexEntrySize = 13;

// Where an entry's data lies in the file, or nothing when the position
// itself cannot be formed (negative, overflowing).
struct EntrySpan {
    bool positionValid = false; // 0 <= P <= file size
    bool inside = false; // P + Size within the file, Size >= 0
    qsizetype position = 0;
    qsizetype size = 0;
};

// Compares Size with the room left after P instead of forming P + Size, so the sum cannot
// overflow. Example: data start 28, offset 10, size 20 and a 50-byte file give P = 38, a valid
// position, but 20 > 12, so the entry is not inside.
EntrySpan Locate(const TCustomIndex& entry, std::int64_t dataStart, qsizetype fileSize)
{
    EntrySpan span;
    std::int64_t p = 0;
    if (__builtin_add_overflow(dataStart, entry.OffSet, &p) || p < 0 || p > fileSize)
        return span;
    span.positionValid = true;
    span.position = static_cast<qsizetype>(p);
    if (entry.Size < 0 || entry.Size > fileSize - span.position)
        return span;
    span.inside = true;
    span.size = entry.Size;
    return span;
}

// A picture code with a name here can be replaced by that file in the Images/ folder under
// fAppPath. An empty name means only the embedded picture is used.
QString ReplacementFile(int code)
{
    switch (code) {
    case cvnCompanyLogo:
        return QStringLiteral("corporatelogo.jpg");
    case cvnSmallBackground:
        return QStringLiteral("smalllogo.jpg");
    case cvnCameraLost:
        return QStringLiteral("videolost.jpg");
    case cvnCameraWait:
        return QStringLiteral("VideoWait.jpg");
    case cvnCameraNoUrl:
        return QStringLiteral("VideoIPCam.jpg");
    case cvnJPGSurfaceConfig:
        return QStringLiteral("background.jpg");
    case cnvJPGHiddenLoss:
        return QStringLiteral("VideoLostHidden.jpg");
    default:
        return QString(); // 67 has none
    }
}

// The company logo has no case here, because ApplyEntry stores it in the BMP logo before it would
// reach this.
QImage* JpegTarget(TVexCustImages& images, int code)
{
    switch (code) {
    case cvnSmallBackground:
        return &images.JPGSmallBackground();
    case cvnCameraLost:
        return &images.JPGCameraLost();
    case cvnCameraWait:
        return &images.JPGCameraWait();
    case cvnCameraNoUrl:
        return &images.JPGCameraNoUrl();
    case cvnJPGSurfaceConfig:
        return &images.JPGSurfaceConfig();
    case cvnJPGVideoOut:
        return &images.JPGVideoOut();
    case cnvJPGHiddenLoss:
        return &images.JPGHiddenLoss();
    default:
        return nullptr;
    }
}

// cvnMaxCameras has no field here, because ApplyEntry parses it separately before asking for a
// target.
QString* TextTarget(TLumCustom& c, int code)
{
    switch (code) {
    case cvnCompanyName:
        return &c.fCompanyName;
    case cvnCompanyStreet:
        return &c.fCompanyStreet;
    case cvnCompanyPLZCity:
        return &c.fCompanyPLZCity;
    case cvnCompanyEMail:
        return &c.fCompanyEMail;
    case cvnCompanyPhone:
        return &c.fCompanyPhone;
    case cvnCompanyFax:
        return &c.fCompanyFax;
    case cvnCompanyWebsite:
        return &c.fCompanyWebsite;
    case cvnCopyRight:
        return &c.fCopyRight;
    case cvnProgramName:
        return &c.fProgramName;
    case cvnVideoFolder:
        return &c.fVideoFolder;
    case cvnUpdateUrl:
        return &c.fUpdateUrl;
    case cvnProgramNameShort:
        return &c.fProgramNameShort;
    case cvnOLDProgram:
        return &c.fProgramNameOLD;
    case cvnOLDCompany:
        return &c.fCompanyNameOLD;
    case cvnOLDVideos:
        return &c.fVideoFolderOLD;
    case cnvCamProfileWhitelist:
        return &c.fCamProfWhiteList;
    case cvnSystemReportUrl:
        return &c.m_strReportUrl;
    case cvnSystemReportReceiver:
        return &c.m_strReportReceiver;
    case cvnVideoCenterAlternativeTitle:
        return &c.VideoCenter()->m_strAlternativeTitle;
    default:
        return nullptr;
    }
}

std::int32_t* ColorTarget(TLumCustom& c, int code)
{
    // Both settings objects are dereferenced before the switch, for every code.
    TVexColorSettings& col = *c.Colors();
    TVexVideoCenterSettings& vc = *c.VideoCenter();
    switch (code) {
    case cvnColTitleBegin:
        return &col.fColorTitleBegin;
    case cvnColTitleEnd:
        return &col.fColorTitleEnd;
    case cvnColTitleTxt:
        return &col.fColorTitleText;
    case cvnColSetupBGBegin:
        return &col.fColorSetupBGB;
    case cvnColSetupBGEnd:
        return &col.fColorSetupBGE;
    case cvnColSetupBG:
        return &col.fColorSetupBG;
    case cvnColSetupTxt1:
        return &col.FColorSetupTxt1;
    case cvnColSetupTxt2:
        return &col.fColorSetupTxt2;
    case cvnColSetupTxtWarn:
        return &col.fColorSetupTxtWarn;
    case cvnColSetupTxtHeader:
        return &col.fColorSetupTxtHeader;
    case cvnColMSLayoutBlock:
        return &col.FColorMSLayoutBlock;
    case cvnVideoCenterColorBackground:
        return &vc.m_colorBackground;
    case cvnVideoCenterColorBlock:
        return &vc.m_colorBlock;
    case cvnVideoCenterColorIdentText:
        return &vc.m_colorIdentText;
    case cvnVideoCenterColorBlockBorder:
        return &vc.m_colorBlockBorder;
    case cvnVideoCenterColorBackgroundController:
        return &vc.m_colorBackgroundController;
    case cvnVideoCenterColorBlockHover:
        return &vc.m_colorBlockHover;
    case cvnVideoCenterColorToolbarBegin:
        return &vc.m_colorToolbarBegin;
    case cvnVideoCenterColorToolbarEnd:
        return &vc.m_colorToolbarEnd;
    case cvnVideoCenterControllerRoot:
        return &vc.m_colorControllerRoot;
    case cvnVideoCenterControllerText:
        return &vc.m_colorControllerText;
    default:
        return nullptr;
    }
}

// The maximum number of cameras: a decimal number of at least 1, else 32.
std::int32_t MaxCamerasFromText(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // "12" gives 12, while "0", "-3", "abc" and an empty text give 32.
    return ok && value >= 1 ? value : 32;
}

} // namespace

bool TLumCustom::LoadCustomFile(const QString& FileName, bool StringsOnly)
{
    // Reset first, so any early return leaves the default count.
    fMaxCameras = 32;
    QString name = FileName;
    // An empty or blank name means the system-wide file, unless one exists in fAppPath, in which
    // case that one is used.
    if (name.trimmed().isEmpty()) {
        name = customfile::SystemWideCustomFile();
        const QString beside = fAppPath + QLatin1String(customfile::FileName);
        if (QFileInfo(beside).isFile())
            name = beside;
    }
    // A missing file returns here before fCustomData is touched, so the bytes from an earlier load
    // stay.
    if (!QFileInfo::exists(name))
        return false;

    fCustomData.clear();
    bool result = false;
    // A FIFO or a device in the file's place is passed over, never waited on.
    QFile file;
    if (shell::OpenRegularFile(file, name)) {
        QByteArray bytes = file.readAll();
        // result means the bytes were read. Damage inside them does not make it false, since
        // LoadCustomData just stops applying entries.
        if (file.error() == QFileDevice::NoError) {
            result = true;
            LoadCustomData(bytes, StringsOnly);
        }
    }
    // After a strings-only load the bytes are dropped, so GetData and GetBitmap find no data
    // afterwards, although the index is kept.
    if (StringsOnly)
        fCustomData.clear();
    if (fMaxCameras < 1)
        fMaxCameras = 32;
    return result;
}

void TLumCustom::LoadCustomData(const QByteArray& data, bool StringsOnly)
{
    // All index state is reset first, so a header that is too short or negative leaves an empty
    // index and a zero count, which GetData treats as no data.
    fCustomData = data;
    fIndex.clear();
    fCountOfFiles = 0;
    fDataStart = 0;

    const qsizetype size = fCustomData.size();
    const auto* bytes = reinterpret_cast<const uchar*>(fCustomData.constData());
    if (size < 2)
        return;
    // The count is signed. A negative one applies nothing, so a file holds at most 32767 entries.
    const std::int16_t n = qFromLittleEndian<std::int16_t>(bytes);
    if (n < 0)
        return;

    // Only complete entries go into the index; a cut-off index applies nothing.
    fIndex.reserve(n);
    bool complete = true;
    for (int i = 0; i < n; ++i) {
        // Entry i starts at 2 + 13·i. With two entries, the second spans bytes 15 to 27 and needs
        // a file of at least 28 bytes.
        const qsizetype at = 2 + qsizetype(kIndexEntrySize) * i;
        if (at + kIndexEntrySize > size) {
            complete = false;
            break;
        }
        TCustomIndex entry;
        entry.VarName = static_cast<TCustomVarName>(bytes[at]);
        entry.OffSet = qFromLittleEndian<std::int64_t>(bytes + at + 1);
        entry.Size = qFromLittleEndian<std::int32_t>(bytes + at + 9);
        fIndex.append(entry);
    }
    fCountOfFiles = static_cast<std::int16_t>(fIndex.size());
    // The data area starts after the declared n entries, at 28 for n = 2, even when fewer entries
    // were read.
    fDataStart = 2 + std::int64_t(kIndexEntrySize) * n;
    // On a cut-off index the complete entries stay in fIndex for GetData and GetBitmap, but none
    // of them is applied.
    if (!complete)
        return;

    // The key is shared across entries, so CipherKey runs at most once per load, and only when a
    // text entry lies inside the file.
    std::optional<QString> cipherKey;
    for (const TCustomIndex& entry : std::as_const(fIndex)) {
        // The first entry that fails stops the loop. Entries before it stay applied, and later
        // ones are not applied.
        if (!ApplyEntry(entry, StringsOnly, cipherKey))
            break;
    }
}

// Applies one entry; false when an error ends the reading.
bool TLumCustom::ApplyEntry(const TCustomIndex& entry, bool StringsOnly, std::optional<QString>& cipherKey)
{
    const int code = entry.VarName;
    // One span serves every kind. Each kind then decides whether it needs the position alone or
    // the whole range inside the file.
    const EntrySpan span = Locate(entry, fDataStart, fCustomData.size());
    switch (CustomEntryKind(code)) {
    case TCustomEntryKind::ckPicture: {
        // A strings-only load skips pictures completely, replacement files included.
        if (StringsOnly)
            return true;
        const QString replacement = ReplacementFile(code);
        if (!replacement.isEmpty()) {
            const QString path = fAppPath + QStringLiteral("Images/") + replacement;
            // A replacement file takes precedence over the embedded bytes. If it exists but cannot
            // be opened or decoded, the reading ends. Only the embedded logo sets Transparent to
            // false.
            if (QFileInfo(path).isFile()) {
                QFile picture;
                QImage image;
                if (!shell::OpenRegularFile(picture, path) || !image.loadFromData(picture.readAll(), "JPEG"))
                    return false;
                if (code == cvnCompanyLogo)
                    fImages->BMPCompanyLogo().Picture = image;
                else
                    *JpegTarget(*fImages, code) = image;
                return true;
            }
        }
        // An entry outside the file is passed over without ending the reading.
        if (!span.inside)
            return true;
        const QByteArray bytes = fCustomData.sliced(span.position, span.size);
        QImage image;
        // The logo is decoded as BMP, and every other picture as JPEG.
        if (!image.loadFromData(bytes, code == cvnCompanyLogo ? "BMP" : "JPEG"))
            return false;
        if (code == cvnCompanyLogo) {
            fImages->BMPCompanyLogo().Picture = image;
            fImages->BMPCompanyLogo().Transparent = false;
        } else {
            *JpegTarget(*fImages, code) = image;
        }
        return true;
    }
    case TCustomEntryKind::ckText: {
        QString text;
        // A text outside the file stays empty and is still stored, so it clears the field. For the
        // camera count it gives 32.
        if (span.inside) {
            // Latin-1 maps each byte to one character before deciphering.
            const QString read = QString::fromLatin1(fCustomData.constData() + span.position, span.size);
            if (!cipherKey) // read once a file, it may come from the settings store
                cipherKey = CipherKey();
            text = customfile::DecipherText(read, *cipherKey);
        }
        if (code == cvnMaxCameras)
            fMaxCameras = MaxCamerasFromText(text);
        else
            *TextTarget(*this, code) = text;
        return true;
    }
    case TCustomEntryKind::ckColor: {
        // Four bytes at the entry's position; what the file does not hold
        // counts as zero.
        std::uint32_t value = 0;
        if (span.inside) {
            // Reads up to four bytes from the position, limited by the file's end rather than by
            // the entry's size, lowest byte first. Bytes 34 12 (hex) as the last two in the file
            // give 0x1234.
            const qsizetype available = std::min<qsizetype>(4, fCustomData.size() - span.position);
            for (qsizetype i = 0; i < available; ++i)
                value |= std::uint32_t(uchar(fCustomData.at(span.position + i))) << (8 * i);
        }
        *ColorTarget(*this, code) = static_cast<std::int32_t>(value);
        return true;
    }
    // Data entries stay in fCustomData for GetData to read.
    case TCustomEntryKind::ckData:
    case TCustomEntryKind::ckNone:
        return true;
    }
    return true;
}

bool TLumCustom::GetData(TCustomVarName Typ, QByteArray* Daten) const
{
    // Daten is left untouched on this return and is cleared only after it.
    if (!Daten || fCountOfFiles == 0)
        return false;
    Daten->clear();
    const TCustomIndex* found = nullptr;
    for (const TCustomIndex& entry : fIndex) {
        // Skips entries whose size is 0 or less, so a later entry with the same code that does
        // hold data is found.
        if (entry.VarName == Typ && entry.Size > 0) {
            found = &entry;
            break;
        }
    }
    if (!found)
        return false;
    // Only when the index holds a wait-picture entry does Images/VideoWait.jpg under fAppPath
    // replace its bytes.
    if (Typ == cvnCameraWait) {
        const QString waitPath = fAppPath + QStringLiteral("Images/VideoWait.jpg");
        if (QFileInfo::exists(waitPath)) {
            QFile wait;
            if (!shell::OpenRegularFile(wait, waitPath))
                return false;
            *Daten = wait.readAll();
            return wait.error() == QFileDevice::NoError;
        }
    }
    const EntrySpan span = Locate(*found, fDataStart, fCustomData.size());
    // Nothing to copy (also after a strings-only load) is no data.
    if (!span.positionValid || span.position >= fCustomData.size())
        return false;
    // Copies at most up to the end of the file: position 90, size 20 and a 100-byte file copy 10
    // bytes.
    const qsizetype count = std::min<qsizetype>(found->Size, fCustomData.size() - span.position);
    *Daten = fCustomData.sliced(span.position, count);
    return true;
}

bool TLumCustom::GetBitmap(TCustomVarName Typ, TVexBitmap* BMP, bool Transparent) const
{
    if (!BMP)
        return false;
    const TCustomIndex* found = nullptr;
    for (const TCustomIndex& entry : fIndex) {
        // Unlike GetData, takes the first entry with the code whatever its size, and fails if that
        // entry is empty.
        if (entry.VarName == Typ) {
            found = &entry;
            break;
        }
    }
    if (!found || found->Size <= 0)
        return false;
    const EntrySpan span = Locate(*found, fDataStart, fCustomData.size());
    // The whole entry must lie inside the file, and after a strings-only load none does.
    if (!span.inside)
        return false;
    QImage image;
    if (!image.loadFromData(fCustomData.sliced(span.position, span.size), "BMP"))
        return false;
    BMP->Picture = image;
    BMP->Transparent = Transparent;
    return true;
}
