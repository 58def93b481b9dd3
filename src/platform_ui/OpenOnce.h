#pragma once
// A window whose open event runs once: at its first show, after Qt's own
// handling of it, or earlier where the window calls OpenNow() (a window that
// is ready as soon as it is made). Base is the Qt window class.
#include <QShowEvent>

namespace platform {

template <class Base> class OpenOnce : public Base
{
  public:
    using Base::Base;

  protected:
    // The window's open event.
    virtual void Event_Open() = 0;

    void OpenNow()
    {
        if (opened_)
            return;
        opened_ = true;
        Event_Open();
    }

    void showEvent(QShowEvent *event) override
    {
        Base::showEvent(event);
        OpenNow();
    }

  private:
    bool opened_ = false;
};

} // namespace platform
