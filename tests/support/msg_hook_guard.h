// Every message box answered offscreen while the guard lives: the program's
// message hook is set to `hook` on construction and taken away again on
// destruction, so no test leaves a dangling hook behind.
//
//   testsupport::MsgHookGuard msgs;                 // every box answered OK
//   testsupport::MsgHookGuard yes(MsgAnswer::Yes);  // every box answered Yes
//   msgs.hook.answer = [](const MsgRequest& r) { ... };  // or answered case by case
//   EXPECT_EQ(msgs.hook.shown.size(), 1u);
#pragma once

#include "app/common/msgbox.h"

namespace tavo::testsupport {

class MsgHookGuard {
public:
    explicit MsgHookGuard(MsgAnswer a = MsgAnswer::Ok) {
        hook.answer = [a](const MsgRequest&) { return a; };
        setMsgHook(&hook);
    }
    ~MsgHookGuard() { setMsgHook(nullptr); }
    MsgHookGuard(const MsgHookGuard&) = delete;
    MsgHookGuard& operator=(const MsgHookGuard&) = delete;

    MsgHook hook;
};

} // namespace tavo::testsupport
