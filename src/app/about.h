// The About dialog `about`.
#pragma once

#include <QDialog>
#include <filesystem>

namespace tavo {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const std::filesystem::path& work, QWidget* parent = nullptr);
};

} // namespace tavo
