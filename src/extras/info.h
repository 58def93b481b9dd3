#pragma once
// The about window: product name and version in a coloured header, the two
// logos, the maker's notice and a link to the maker's home page. Not modal;
// one instance at a time; closing it destroys it.
#include <QWidget>

#include "platform_ui/OpenOnce.h"
#include "platform_ui/SingleWindow.h"

class QLabel;
class QPushButton;
class RectangleControl;

// NOLINTNEXTLINE(readability-identifier-naming): the window's class name is "info".
class info : public platform::OpenOnce<QWidget>, public platform::SingleWindow<info>
{
    Q_OBJECT

  public:
    RectangleControl *Rectangle1() const { return rectangle1_; }
    QLabel *LBhead() const { return lbHead_; }
    QWidget *Canvas1() const { return canvas1_; }
    QPushButton *OKknop() const { return okKnop_; }
    QLabel *Label2() const { return label2_; }
    QWidget *Canvas2() const { return canvas2_; }
    QLabel *Label3() const { return label3_; }

    void OKknop_Action();
    bool Label2_MouseDown();
    void Label2_MouseMove();
    void Label2_MouseExit();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    friend class platform::SingleWindow<info>;
    info();
    void Event_Open() override;
    void paintLogo(QWidget *canvas, const QImage &logo);
    RectangleControl *rectangle1_;
    QLabel *lbHead_;
    QWidget *canvas1_;
    QPushButton *okKnop_;
    QLabel *label2_;
    QWidget *canvas2_;
    QLabel *label3_;
};
