#pragma once
// The chart window of the two report charts: it sizes and titles itself,
// embeds the report panel of its mode (daily balance for "1" and "2", credits
// and debits per month for "3"), shows an optional explanatory text and
// saves the panel's chart as a PNG picture. Callers set the hand-over values
// (sInstruct, sWindowName, optionally sExtraInfo), create a new window and
// show it modally.
#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class RapportBijAF;
class RapportSaldoVerloop;
class RectangleControl;
class ResultWindowFrame;

class BANKWindowGraphic : public QDialog
{
    Q_OBJECT
  public:
    // Runs the opening, which takes the hand-over values and fills the chart.
    explicit BANKWindowGraphic(QWidget *parent = nullptr);
    ~BANKWindowGraphic() override;

    // The window's mode, from sInstruct.
    std::string sType;
    // The panel of the mode; at most one exists.
    RapportSaldoVerloop *Rapport03 = nullptr;
    RapportBijAF *Rapport01 = nullptr;

    // Controls.
    QPushButton *PBok() const;
    QPushButton *PBopslaanPNG() const;
    RectangleControl *RoundRectangleShow() const;
    QLabel *LBshowed() const;
    QLabel *LBnrShows() const;
    RectangleControl *RoundRecEXTRA() const;
    QLabel *LBextra() const;
    QStackedWidget *PagePanelStart() const { return pages_; }

    // Handlers.
    void PBok_Action();
    void PBopslaanPNG_Action();
    void Event_Open();
    void Event_Resized();
    void Event_Close();

    // True for the framework events this window handles itself.
    bool IsEventImplemented(const std::string &name) const;
    // How long a resize must rest before the size is stored (tests shorten it).
    static void SetResizeSettleMs(int ms);

  protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    void embed(QWidget *panel);

    std::unique_ptr<ResultWindowFrame> frame_;
    QStackedWidget *pages_ = nullptr;
};
