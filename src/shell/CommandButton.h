#pragma once
// The main window's two large command buttons: a rounded frame over a light
// vertical gradient, lighter under the mouse, flat blue while pressed, and a
// wider blue frame while it has the focus. Painted here rather than through a
// style sheet, which would cost the first start a style and a parser of its own.
#include <QPushButton>

class CommandButton : public QPushButton
{
  public:
    CommandButton(const QString &caption, QWidget *parent);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
