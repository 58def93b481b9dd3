#pragma once
// A filled rectangle with a border, square or with rounded corners; used for
// the main window's footer bar and its summary box.
#include <QColor>
#include <QWidget>

class RectangleControl : public QWidget
{
    Q_OBJECT
  public:
    explicit RectangleControl(QWidget *parent = nullptr) : QWidget(parent) {}

    QColor FillColor = Qt::white;
    QColor BorderColor = Qt::black;
    int BorderWidth = 1;
    int CornerWidth = 0;
    int CornerHeight = 0;

  protected:
    void paintEvent(QPaintEvent *event) override;
};
