// The one message-box interface of the program. Every dialog and editor
// shows its messages and asks its questions through it, so tests can answer
// them offscreen and read what was shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace tavo {

enum class MsgIcon { None, Stop, Question, Exclamation, Information };
enum class MsgButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct MsgRequest {
    std::string text;
    std::string title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultAnswer = MsgAnswer::Ok;
};

// Shows a message box (or hands it to the test hook when one is set) and
// returns the answer.
MsgAnswer message(QWidget* parent, const MsgRequest& req);

// Shorthands.
void inform(QWidget* parent, const std::string& text, const std::string& title, MsgIcon icon = MsgIcon::Stop);
bool askYesNo(QWidget* parent, const std::string& text, const std::string& title,
              MsgAnswer defaultAnswer = MsgAnswer::No, MsgIcon icon = MsgIcon::Question);

// Test hook: when set, message() records the request and returns what the
// hook answers, without showing anything. One hook serves the whole process
// (why: beside its definition in msgbox.cpp); GUI thread only.
struct MsgHook {
    std::function<MsgAnswer(const MsgRequest&)> answer;
    std::vector<MsgRequest> shown;
};
void setMsgHook(MsgHook* hook); // nullptr restores real message boxes

} // namespace tavo
