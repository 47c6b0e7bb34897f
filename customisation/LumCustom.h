#pragma once

// The customisation component: the identity under which the program presents
// itself (company contact data, program names, colours, pictures), with the
// built-in defaults that a customisation file "VexCustomFile.dat" overrides.

#include "customisation/CustomVarName.h"
#include "platform/registry/RootKey.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>
#include <optional>

class TForm;
class TgradientPanel;
class TLumCustom;

// Colours are kept as the system stores them: $00BBGGRR.
QColor ColorFromBGR(std::int32_t color);
std::int32_t ColorToBGR(const QColor& color);

// A bitmap picture with its transparency flag.
struct TVexBitmap {
    QImage Picture;
    bool Transparent = false;
};

class TVexColorSettings {
public:
    explicit TVexColorSettings(TLumCustom* owner = nullptr) : FOwner(owner) { }

    TLumCustom* FOwner;
    std::int32_t fColorTitleBegin = 0xD68759;
    std::int32_t fColorTitleEnd = 0x933803;
    std::int32_t fColorTitleText = 0xFFFFFF;
    std::int32_t fColorSetupBGB = 0xD68759;
    std::int32_t fColorSetupBGE = 0x933803;
    std::int32_t fColorSetupBG = 0x804000;
    std::int32_t FColorSetupTxt1 = 0xFFFFFF;
    std::int32_t fColorSetupTxt2 = 0xC0C0C0;
    std::int32_t fColorSetupTxtWarn = 0x0080FF;
    std::int32_t fColorSetupTxtHeader = 0xFEE4C5;
    std::int32_t FColorMSLayoutBlock = 0x800000;
};

class TVexVideoCenterSettings {
public:
    QString m_strAlternativeTitle;
    std::int32_t m_colorBackground = 0x342A1F;
    std::int32_t m_colorBackgroundController = 0x42382E;
    std::int32_t m_colorBlock = 0x42382E;
    std::int32_t m_colorIdentText = 0x7B7064;
    std::int32_t m_colorBlockBorder = 0x5B5044;
    std::int32_t m_colorBlockHover = 0xFFFFFF;
    std::int32_t m_colorToolbarBegin = 0xE3E3E3;
    std::int32_t m_colorToolbarEnd = 0x808080;
    std::int32_t m_colorControllerRoot = 0x62584E;
    std::int32_t m_colorControllerText = 0xEEEEEE;
};

// The pictures. All but the two trash-can bitmaps start as drawn defaults.
// The defaults are drawn on first use, not when the component is made: most
// windows never show them, and every program start would pay for them.
class TVexCustImages {
public:
    explicit TVexCustImages(TLumCustom* owner = nullptr);

    TLumCustom* FOwner;
    TVexBitmap& BMPTrashCan()
    {
        ensureDrawn();
        return m_BMPTrashCan;
    }
    const TVexBitmap& BMPTrashCan() const
    {
        ensureDrawn();
        return m_BMPTrashCan;
    }
    TVexBitmap& BMPTrashCanCover()
    {
        ensureDrawn();
        return m_BMPTrashCanCover;
    }
    const TVexBitmap& BMPTrashCanCover() const
    {
        ensureDrawn();
        return m_BMPTrashCanCover;
    }
    TVexBitmap& BMPCompanyLogo()
    {
        ensureDrawn();
        return m_BMPCompanyLogo;
    }
    const TVexBitmap& BMPCompanyLogo() const
    {
        ensureDrawn();
        return m_BMPCompanyLogo;
    }
    QImage& JPGSmallBackground()
    {
        ensureDrawn();
        return m_JPGSmallBackground;
    }
    const QImage& JPGSmallBackground() const
    {
        ensureDrawn();
        return m_JPGSmallBackground;
    }
    QImage& JPGCameraLost()
    {
        ensureDrawn();
        return m_JPGCameraLost;
    }
    const QImage& JPGCameraLost() const
    {
        ensureDrawn();
        return m_JPGCameraLost;
    }
    QImage& JPGCameraWait()
    {
        ensureDrawn();
        return m_JPGCameraWait;
    }
    const QImage& JPGCameraWait() const
    {
        ensureDrawn();
        return m_JPGCameraWait;
    }
    QImage& JPGCameraNoUrl()
    {
        ensureDrawn();
        return m_JPGCameraNoUrl;
    }
    const QImage& JPGCameraNoUrl() const
    {
        ensureDrawn();
        return m_JPGCameraNoUrl;
    }
    QImage& JPGSurfaceConfig()
    {
        ensureDrawn();
        return m_JPGSurfaceConfig;
    }
    const QImage& JPGSurfaceConfig() const
    {
        ensureDrawn();
        return m_JPGSurfaceConfig;
    }
    QImage& JPGVideoOut()
    {
        ensureDrawn();
        return m_JPGVideoOut;
    }
    const QImage& JPGVideoOut() const
    {
        ensureDrawn();
        return m_JPGVideoOut;
    }
    QImage& JPGHiddenLoss()
    {
        ensureDrawn();
        return m_JPGHiddenLoss;
    }
    const QImage& JPGHiddenLoss() const
    {
        ensureDrawn();
        return m_JPGHiddenLoss;
    }

private:
    void ensureDrawn() const;

    mutable bool m_drawn = false;
    mutable TVexBitmap m_BMPTrashCan;
    mutable TVexBitmap m_BMPTrashCanCover;
    mutable TVexBitmap m_BMPCompanyLogo;
    mutable QImage m_JPGSmallBackground;
    mutable QImage m_JPGCameraLost;
    mutable QImage m_JPGCameraWait;
    mutable QImage m_JPGCameraNoUrl;
    mutable QImage m_JPGSurfaceConfig;
    mutable QImage m_JPGVideoOut;
    mutable QImage m_JPGHiddenLoss;
};

// One entry of a customisation file's index, in file order.
struct TCustomIndex {
    TCustomVarName VarName = cvnCompanyName;
    std::int64_t OffSet = 0; // from the start of the data area
    std::int32_t Size = 0;
};
using TCustomIndexArray = QVector<TCustomIndex>;

class TLumCustom : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CompanyName MEMBER fCompanyName)
    Q_PROPERTY(QString CompanyStreet MEMBER fCompanyStreet)
    Q_PROPERTY(QString CompanyPLZCity MEMBER fCompanyPLZCity)
    Q_PROPERTY(QString CompanyEMail MEMBER fCompanyEMail)
    Q_PROPERTY(QString CompanyPhone MEMBER fCompanyPhone)
    Q_PROPERTY(QString CompanyFax MEMBER fCompanyFax)
    Q_PROPERTY(QString CompanyWebsite MEMBER fCompanyWebsite)
    Q_PROPERTY(QString Copyright MEMBER fCopyRight)
    Q_PROPERTY(QString VideoFolder MEMBER fVideoFolder)
    Q_PROPERTY(QString ProgramName MEMBER fProgramName)
    Q_PROPERTY(QString ProgramNameShort MEMBER fProgramNameShort)
    Q_PROPERTY(QString UpdateURL MEMBER fUpdateUrl)
    Q_PROPERTY(QString CamWhiteList MEMBER fCamProfWhiteList)
    Q_PROPERTY(QString OLDProgramName MEMBER fProgramNameOLD)
    Q_PROPERTY(QString OLDVideoFolder MEMBER fVideoFolderOLD)
    Q_PROPERTY(QString OLDCompanyName MEMBER fCompanyNameOLD)
    Q_PROPERTY(int MaxCameras MEMBER fMaxCameras)
    Q_PROPERTY(QString SystemReportUrl MEMBER m_strReportUrl)
    Q_PROPERTY(QString SystemReportReceiver MEMBER m_strReportReceiver)

public:
    explicit TLumCustom(QObject* owner = nullptr);
    ~TLumCustom() override;

    // Placeholders such as "<COMPANYNAME>" (any letter case) become values.
    QString FillPlaceHolder(const QString& Txt) const;
    // Values (any letter case, also inside words) become placeholders.
    QString PutPlaceHolderIn(const QString& txt) const;

    static QString GetCVNameAsString(TCustomVarName varname) { return ::GetCVNameAsString(varname); }

    // Opens a web or "mailto:" link with the desktop's handler; blank links
    // are ignored, others are handed over exactly as given.
    void OpenLink(const QString& url) const;

    // Reads a customisation file over the defaults. An empty name means
    // "VexCustomFile.dat" beside the program, else in the system folder.
    // True when a file was found and read into memory.
    bool LoadCustomFile(const QString& FileName = QString(), bool StringsOnly = false);
    // The same on bytes already in memory (the reader behind LoadCustomFile).
    void LoadCustomData(const QByteArray& data, bool StringsOnly);

    // The bytes of the first entry of code Typ that has data.
    bool GetData(TCustomVarName Typ, QByteArray* Daten) const;
    // The first entry of code Typ decoded as a bitmap file.
    bool GetBitmap(TCustomVarName Typ, TVexBitmap* BMP, bool Transparent) const;

    // Control styling: the pack's buttons and panels of a window (of every
    // window of the application when OwnerForm is none) get colour schemes
    // derived from two colours; a gradient panel gets the title colours.
    void StyleXIButtons(TForm* OwnerForm, int Rounded, const QColor& ColorLight, const QColor& ColorDark);
    void StyleXIPanel(TForm* OwnerForm, const QColor& ColorFace, const QColor& ColorGrad);
    void ChangeGradientPanel(TgradientPanel* Panel) const;

    // The root that holds the configuration (account control decides).
    HKEY ConfigHKEY() const;
    // Rebuilds the configuration constants from this instance's values.
    void FixConstValues() const;

    TVexCustImages* Images() const { return fImages.get(); }
    TVexColorSettings* Colors() const { return fColorSettings.get(); }
    TVexVideoCenterSettings* VideoCenter() const { return m_VideoCenterSettings.get(); }

    // Everything below is read directly by the windows that show it.
    QString fAppPath; // program folder, with a trailing separator
    std::unique_ptr<TVexCustImages> fImages;
    std::unique_ptr<TVexColorSettings> fColorSettings;
    std::unique_ptr<TVexVideoCenterSettings> m_VideoCenterSettings;
    TCustomIndexArray fIndex;
    std::int16_t fCountOfFiles = 0;
    QByteArray fCustomData;
    QString fCompanyName;
    QString fCompanyStreet;
    QString fCompanyPLZCity;
    QString fCompanyEMail;
    QString fCompanyPhone;
    QString fCompanyFax;
    QString fCompanyWebsite;
    QString fCopyRight;
    QString fVideoFolder;
    QString fProgramName;
    QString fProgramNameShort;
    QString fUpdateUrl;
    QString fCamProfWhiteList;
    QString fProgramNameOLD;
    QString fVideoFolderOLD;
    QString fCompanyNameOLD;
    std::int32_t fMaxCameras = 32;
    QString m_strReportUrl;
    QString m_strReportReceiver;

private:
    // Where the data area of the loaded file begins (2 + 13 x N).
    std::int64_t fDataStart = 0;

    bool ApplyEntry(const TCustomIndex& entry, bool StringsOnly, std::optional<QString>& cipherKey);
};
