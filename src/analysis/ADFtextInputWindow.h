#pragma once
// The one-line input dialog: the prompt and start text come in through
// DECLenFUNCT::sSHARE and sVALUE, the confirmed text goes out through sSHARE
// ("" when cancelled). Only the Return key's release confirms; Escape and
// the keypad's Enter do nothing.
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

class ADFtextInputWindow : public QDialog
{
    Q_OBJECT
  public:
    // The open dialog, or a new one (whose opening step takes the hand-over texts).
    static ADFtextInputWindow *Instance();
    static ADFtextInputWindow *Existing();

    QLabel *LBdialoog() const { return prompt_; }
    QLineEdit *TFinput() const { return input_; }
    QPushButton *PBok() const { return ok_; }
    QPushButton *PBannuleren() const { return cancel_; }

    void Event_Open();
    void PBok_Action();
    void PBannuleren_Action();
    // Confirms when the released key is Return (character 13).
    void TFinput_KeyUp(const QString &key);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    ADFtextInputWindow();
    void confirm();

    static QPointer<ADFtextInputWindow> instance_;
    QLabel *prompt_ = nullptr;
    QLineEdit *input_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
