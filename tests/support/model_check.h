// QAbstractItemModelTester over a model, with what it finds kept for the
// test to assert on instead of ending the program:
//
//   ModelCheck check(view->model());
//   ... edit, reset, toggle ...
//   EXPECT_EQ(check.faults(), std::vector<std::string>{});
//
// The tester reports a fault as a Qt warning; every warning logged while the
// check lives is kept (only one check may live at a time).
#pragma once

#include <QAbstractItemModelTester>

#include <memory>
#include <string>
#include <vector>

namespace tavo::testsupport {

class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel* model) {
        seen().clear();
        before_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                seen().push_back(text.toStdString());
        });
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelCheck() {
        tester_.reset();
        qInstallMessageHandler(before_);
    }
    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

    const std::vector<std::string>& faults() const { return seen(); }

private:
    static std::vector<std::string>& seen() {
        static std::vector<std::string> s;
        return s;
    }
    QtMessageHandler before_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

} // namespace tavo::testsupport
