#pragma once
// The calendar that drops down below a date field: month and year pop-ups
// over a Monday-first grid of the month's days. A click on a day stores the
// date in DatePickerModule::DPdate and closes; Escape closes without a change.
#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <string>

#include "platform/date.h"
#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QComboBox;
class WindowDatepick;

// The day grid: it paints and hit-tests through its window.
class DatepickCanvas : public QWidget
{
    Q_OBJECT
  public:
    explicit DatepickCanvas(WindowDatepick *owner);

  protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

  private:
    WindowDatepick *owner_;
};

class WindowDatepick : public platform::OpenOnce<QDialog>,
                       public platform::SingleWindow<WindowDatepick>
{
    Q_OBJECT
    friend class platform::SingleWindow<WindowDatepick>;

  public:
    ~WindowDatepick() override;

    // The month on display, the empty cells before day 1 (Monday first) and
    // the month's length; set by every repaint.
    platform::Date CURdate;
    int64_t iStartDay = 0;
    int64_t iDagenMaand = 0;
    // Set by the date field; the window takes its texts from DECLenFUNCT::sTaal.
    std::string language;

    QComboBox *PMmaand() const { return pmMaand_; }
    QWidget *CanvasDate() const { return canvas_; }
    QComboBox *PMjaar() const { return pmJaar_; }

    void PMmaand_Change();
    void CanvasDate_Paint(class QPainter &g);
    bool CanvasDate_MouseDown(int x, int y);
    void CanvasDate_MouseUp(int x, int y);
    void PMjaar_Change();
    // True when the key counts as handled (never).
    bool Event_KeyDown(const QString &key);

    // The grid's cell width: 95 % of the canvas width over seven columns.
    int CellWidth() const;

  protected:
    void Event_Open() override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

  private:
    WindowDatepick();
    // The first day of the month and year chosen in the pop-ups.
    void recompute();

    QComboBox *pmMaand_ = nullptr;
    DatepickCanvas *canvas_ = nullptr;
    QComboBox *pmJaar_ = nullptr;
};
