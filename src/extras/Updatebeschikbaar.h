#pragma once
// The notice of a newer version: its release notes and a button to the
// product page. Not modal; one instance at a time.
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

class Updatebeschikbaar : public QWidget
{
    Q_OBJECT

  public:
    // The open window, or a new one (which runs Event_Open).
    static Updatebeschikbaar *Instance();
    // The open window or nullptr.
    static Updatebeschikbaar *Existing();

    QLabel *LBnewversion() const { return lbNewversion_; }
    QPushButton *PBtowebsite() const { return pbTowebsite_; }
    QPushButton *BPannuleren() const { return bpAnnuleren_; }
    QTextEdit *TAupdate() const { return taUpdate_; }

    // Shows notes as plain text, never as markup.
    void SetNotes(const std::string &notes);

    void PBtowebsite_Action();
    void BPannuleren_Action();

  private:
    Updatebeschikbaar();
    void Event_Open();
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
