#pragma once
// Shows the errors an import collected and copies them to the clipboard.
#include <QDialog>
#include <QPointer>
#include <string>

class QPushButton;
class QTextEdit;

class WindowError : public QDialog
{
    Q_OBJECT
  public:
    static WindowError *Instance();
    // Shows the window modally; the instance ends when it closes.
    int ShowModal();

    QTextEdit *TFerror() const { return tfError_; }
    QPushButton *PBok() const { return pbOk_; }
    QPushButton *PBklembord() const { return pbKlembord_; }

    void Event_Open();
    void PBok_Action();
    void PBklembord_Action();

    void reject() override; // Escape presses nothing

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    WindowError();
    static QPointer<WindowError> instance_;
    QTextEdit *tfError_ = nullptr;
    QPushButton *pbOk_ = nullptr;
    QPushButton *pbKlembord_ = nullptr;
    std::string shown_;
    bool opened_ = false;
};
