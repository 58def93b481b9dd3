#pragma once
// Shows the errors an import collected and copies them to the clipboard.
#include <QDialog>
#include <string>

#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QPushButton;
class QTextEdit;

class WindowError : public platform::OpenOnce<QDialog>, public platform::SingleWindow<WindowError>
{
    Q_OBJECT
  public:
    // Shows the window modally; the instance ends when it closes.
    int ShowModal();

    QTextEdit *TFerror() const { return tfError_; }
    QPushButton *PBok() const { return pbOk_; }
    QPushButton *PBklembord() const { return pbKlembord_; }

    void Event_Open() override;
    void PBok_Action();
    void PBklembord_Action();

    void reject() override; // Escape presses nothing

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    friend class platform::SingleWindow<WindowError>;
    WindowError();
    QTextEdit *tfError_ = nullptr;
    QPushButton *pbOk_ = nullptr;
    QPushButton *pbKlembord_ = nullptr;
    std::string shown_;
};
