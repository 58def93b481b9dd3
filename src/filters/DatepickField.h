#pragma once
// A date field that paints itself: the date as yyyy-mm-dd in a white,
// black-framed box with a calendar icon at its right end. A click opens the
// calendar pop-up just below it and takes over the date picked there. When
// disabled it paints grey (background, frame, date and icon).
#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>

class DatepickField : public QWidget
{
    Q_OBJECT
  public:
    explicit DatepickField(QWidget *parent = nullptr);

    // The date ("" until the first paint sets today) and the language code.
    std::string sDatum;
    std::string sTaal = "NL";

    // Where the icon goes and how large, for a field of this height and width.
    static QRect IconRect(int width, int height, int iconWidth, int iconHeight);
    // The picture "date1", loaded once; null when it cannot be loaded.
    static QImage Icon();
    // The colours of a disabled field: its background, and its frame and date.
    static QColor DisabledBackground();
    static QColor DisabledInk();

    void Event_Paint(class QPainter &g);
    bool Event_MouseDown(int x, int y);
    void Event_MouseUp(int x, int y);

  protected:
    void changeEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

  private:
    bool pressed_ = false;
};
