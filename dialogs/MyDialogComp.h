#pragma once

#include "dialogs/MyDialogData.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QTimer;
class TBevel;
class TForm;
class TgradientPanel;
class TImage;
class TLabel;
class TShape;
class TXiButton;

// A message dialog built at run time from its settings: icon, message with
// the branding's placeholders filled, optional reason entry and check box,
// a row of buttons on a gradient footer, optional time-out.
class TMyDialogComp : public QObject {
    Q_OBJECT
public:
    // Creates and lays out the window; it is not shown yet.
    explicit TMyDialogComp(const TMyDialogData& data);
    ~TMyDialogComp() override;

    // Adds a check box above the buttons, or re-captions the one there is.
    void buildCheckBox(const QString& caption);
    // Places the window and shows it modally: the closing button's modal
    // result, or TimeOutResult when the time-out closed it.
    int Show();
    bool isCheckBoxChecked() const;
    QString reasonText() const;

    // The controls, for whoever needs to read them (tests, screenshots).
    TForm* Window() const { return fMsgDlg.get(); }
    TXiButton* Button(TMsgDlgBtn button) const { return FMsgBtn.at(std::size_t(button)); }
    TLabel* MessageLabel() const { return fDLabel; }
    TImage* IconImage() const { return fDImage; }
    QPlainTextEdit* ReasonEdit() const { return fMemo; }
    TLabel* ReasonTitleLabel() const { return fDMemoT; }
    TgradientPanel* Footer() const { return fShape; }
    TBevel* Separator() const { return fBevel; }
    QCheckBox* CheckBox() const { return fCheckBox; }
    int ContentLeft() const { return fContentLeft; }
    bool TimerRunning() const;
    // The button Enter presses when no button has the focus, and the one
    // Esc presses; nullptr where there is none (Esc then answers as the
    // close box does).
    TXiButton* DefaultButton() const;
    TXiButton* CancelButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layout();
    void layoutFooter();
    void reasonCheck();
    void placeWindow();
    bool keyPressed(int key);

    std::unique_ptr<TForm> fMsgDlg;
    TImage* fDImage = nullptr;
    TShape* fDShapeTop = nullptr;
    TLabel* fDLabelTitle = nullptr;
    TLabel* fDLabel = nullptr;
    TLabel* fDMemoT = nullptr;
    int fContentLeft = 16;
    TgradientPanel* fShape = nullptr;
    QPlainTextEdit* fMemo = nullptr;
    TMyDialogData fDaten;
    std::array<TXiButton*, MsgDlgBtnCount> FMsgBtn{};
    QPointer<QTimer> fTimer;
    TBevel* fBevel = nullptr;
    QCheckBox* fCheckBox = nullptr;
};
