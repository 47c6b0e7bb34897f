/*
 * Converts colours between the stored $00BBGGRR integers and QColor, lazily draws the default
 * pictures, fills TLumCustom with the built-in defaults, and swaps placeholders and values in
 * texts. The placeholder table links each placeholder text to a QString member of TLumCustom, and
 * both replacement directions walk it in the same order.
 */
#include "customisation/LumCustom.h"

#include "customisation/LumCustomDefaults.h"
#include "platform/shell/Links.h"
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QPainter>

QColor ColorFromBGR(std::int32_t color)
{
    const auto c = static_cast<std::uint32_t>(color);
    // The low byte is red: 0x00D68759 gives red 0x59, green 0x87, blue 0xD6; the top byte is
    // ignored.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::int32_t ColorToBGR(const QColor& color)
{
    // The inverse of ColorFromBGR; alpha is dropped and the top byte is always zero.
    return std::int32_t(color.red() | (color.green() << 8) | (color.blue() << 16));
}

namespace {

// A default picture: a filled rectangle with up to two lines of bold text.
QImage DrawDefault(int width, int height, std::int32_t background, std::int32_t textColor,
                   const QString& line1 = QString(), const QString& line2 = QString())
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ColorFromBGR(background));
    // Without text no painter is created and only the fill is done.
    if (line1.isEmpty() && line2.isEmpty())
        return image;
    QPainter painter(&image);
    QFont font(QStringLiteral("Arial"), 12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ColorFromBGR(textColor));
    // TextSingleLine keeps each line from wrapping; the first line sits 20 pixels from the
    // top-left and the second 20 pixels below it.
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    if (!line1.isEmpty())
        painter.drawText(QRect(20, 20, width - 20, height - 20), flags, line1);
    if (!line2.isEmpty())
        painter.drawText(QRect(20, 40, width - 20, height - 40), flags, line2);
    return image;
}

} // namespace

TVexCustImages::TVexCustImages(TLumCustom* owner) : FOwner(owner) { }

void TVexCustImages::ensureDrawn() const
{
    if (m_drawn)
        return;
    // The flag is set before drawing, and the members are mutable so that const accessors can draw
    // too; the two trash-can bitmaps are never drawn and stay empty.
    m_drawn = true;
    using namespace lumdefaults;
    m_JPGCameraNoUrl = DrawDefault(384, 288, 0x800000, 0xFFFFFF, QStringLiteral("http://... ????"),
                                   QStringLiteral("Check camera settings"));
    m_BMPCompanyLogo.Picture = DrawDefault(298, 120, 0xFFFFFF, 0x000000, QString::fromUtf8(CompanyName),
                                           QStringLiteral("Lumora Hybrid"));
    m_JPGSmallBackground = DrawDefault(384, 288, 0x936300, 0xC0C0C0, QString::fromUtf8(CompanyName),
                                       QStringLiteral("Lumora Hybrid"));
    m_JPGCameraLost = DrawDefault(384, 288, 0x000080, 0xFFFFFF, QStringLiteral("Camera lost"),
                                  QStringLiteral("Check cable or camera"));
    m_JPGCameraWait = DrawDefault(384, 288, 0x936300, 0xFFFFFF, QStringLiteral("Connecting..."));
    // Same background and text colour with no text gives a plain filled image.
    m_JPGSurfaceConfig = DrawDefault(384, 288, 0xFFFFFF, 0xFFFFFF);
    m_JPGVideoOut = DrawDefault(384, 60, 0xFFFFFF, 0xFFFFFF);
    m_JPGHiddenLoss = DrawDefault(384, 288, 0x936300, 0xFFFFFF, QStringLiteral("Camera currently offline..."));
}

// Starts with the built-in defaults; the sub-objects are created without an owner, so their FOwner
// stays null.
TLumCustom::TLumCustom(QObject* owner) : QObject(owner)
{
    using namespace lumdefaults;
    m_strReportUrl = QString::fromUtf8(ReportUrl);
    m_strReportReceiver = QString::fromUtf8(ReportReceiver);
    fAppPath = ProgramFolder();
    fCompanyName = QString::fromUtf8(CompanyName);
    fCompanyStreet = QString::fromUtf8(CompanyStreet);
    fCompanyPLZCity = QString::fromUtf8(CompanyPLZCity);
    fCompanyEMail = QString::fromUtf8(CompanyEMail);
    fCompanyPhone = QString::fromUtf8(CompanyPhone);
    fCompanyFax = QString::fromUtf8(CompanyFax);
    fCompanyWebsite = QString::fromUtf8(CompanyWebsite);
    fCopyRight = QString::fromUtf8(CopyRight);
    fProgramName = QString::fromUtf8(ProgramName);
    fProgramNameShort = QString::fromUtf8(ProgramNameShort);
    fCountOfFiles = 0;
    fVideoFolder = CurrentVideoFolder();
    fMaxCameras = 32;
    fColorSettings = std::make_unique<TVexColorSettings>();
    fImages = std::make_unique<TVexCustImages>();
    m_VideoCenterSettings = std::make_unique<TVexVideoCenterSettings>();
    fUpdateUrl = QString::fromUtf8(UpdateUrl);
}

TLumCustom::~TLumCustom()
{
    // The members would be released by their own destructors anyway; these calls fix the order in
    // which that happens.
    fImages.reset();
    fColorSettings.reset();
    fCustomData.clear();
    m_VideoCenterSettings.reset();
}

namespace {

struct PlaceHolder {
    const char* text;
    QString TLumCustom::*field;
};

// Both directions walk this order; a value that contains an earlier row's
// value is therefore only found while that earlier value is still in place.
constexpr PlaceHolder kPlaceHolders[] = {
    {"<COMPANYNAME>", &TLumCustom::fCompanyName},       {"<COMPANYSTREET>", &TLumCustom::fCompanyStreet},
    {"<COMPANYCITY>", &TLumCustom::fCompanyPLZCity},    {"<COMPANYEMAIL>", &TLumCustom::fCompanyEMail},
    {"<COMPANYPHONE>", &TLumCustom::fCompanyPhone},     {"<COMPANYFAX>", &TLumCustom::fCompanyFax},
    {"<COMPANYWEBSITE>", &TLumCustom::fCompanyWebsite}, {"<COPYRIGHT>", &TLumCustom::fCopyRight},
    {"<PROGRAMNAME>", &TLumCustom::fProgramName},       {"<PROGRAMNAMESHORT>", &TLumCustom::fProgramNameShort},
};

} // namespace

QString TLumCustom::FillPlaceHolder(const QString& Txt) const
{
    QString result = Txt;
    for (const PlaceHolder& p : kPlaceHolders)
        result.replace(QLatin1String(p.text), this->*p.field, Qt::CaseInsensitive);
    return result;
}

QString TLumCustom::PutPlaceHolderIn(const QString& txt) const
{
    QString result = txt;
    for (const PlaceHolder& p : kPlaceHolders) {
        const QString& value = this->*p.field;
        // Empty fields are skipped so an unset value never matches. Because rows run in order, a
        // program name "Vex Pro" is replaced before a short name "Vex", which then finds only the
        // occurrences that remain.
        if (!value.isEmpty())
            result.replace(value, QLatin1String(p.text), Qt::CaseInsensitive);
    }
    return result;
}

void TLumCustom::OpenLink(const QString& url) const
{
    // Blank or whitespace-only links are dropped; a non-blank link is passed on untrimmed.
    if (url.trimmed().isEmpty())
        return;
    // Handed over as given; the shell opens only web and mail links.
    shell::OpenLink(url);
}
