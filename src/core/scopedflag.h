// A flag raised for the life of a scope: set when the guard is made, cleared
// when it goes, however the scope is left (a return, an exception). The
// fields of a form use it to mark a leave in progress, so that a leave the
// first one sets off (a message box taking the focus) does not start over.
//
//   if (inLeave_)
//       return true;
//   ScopedFlag leaving(inLeave_);
#pragma once

namespace tavo {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

} // namespace tavo
