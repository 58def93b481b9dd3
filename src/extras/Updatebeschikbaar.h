#pragma once
// The notice of a newer version: its release notes and a button to the
// product page. Not modal; one instance at a time.
#include <QWidget>

#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

class Updatebeschikbaar : public platform::OpenOnce<QWidget>,
                          public platform::SingleWindow<Updatebeschikbaar>
{
    Q_OBJECT

  public:
    QLabel *LBnewversion() const { return lbNewversion_; }
    QPushButton *PBtowebsite() const { return pbTowebsite_; }
    QPushButton *BPannuleren() const { return bpAnnuleren_; }
    QTextEdit *TAupdate() const { return taUpdate_; }

    // Shows notes as plain text, never as markup.
    void SetNotes(const std::string &notes);

    void PBtowebsite_Action();
    void BPannuleren_Action();

  private:
    friend class platform::SingleWindow<Updatebeschikbaar>;
    Updatebeschikbaar();
    void Event_Open() override;
    QLabel *lbNewversion_;
    QPushButton *pbTowebsite_;
    QPushButton *bpAnnuleren_;
    QTextEdit *taUpdate_;
};

namespace UpdateCheck {
// The main window's update timer tick: nothing until the check has finished;
// then shows the notice when a newer version exists and stops the timer.
void TimerTick(QTimer *timer);
} // namespace UpdateCheck
