#pragma once
// The accessor of a window that exists once at a time: a window class W
// derives from SingleWindow<W> (and befriends it when its constructor is
// private), and W::Instance() is the open window or a new one.
#include <QPointer>

namespace platform {

template <class W> class SingleWindow
{
  public:
    // The open window, or a new one.
    static W *Instance()
    {
        if (!instance_)
            instance_ = new W();
        return instance_;
    }
    // The open window, or nullptr.
    static W *Existing() { return instance_; }
    static bool IsOpen() { return !instance_.isNull(); }

  protected:
    // Forgets window as it closes, before it is destroyed: the next
    // Instance() makes a new one.
    static void Forget(const W *window)
    {
        if (instance_ == window)
            instance_ = nullptr;
    }

  private:
    static inline QPointer<W> instance_;
};

} // namespace platform
