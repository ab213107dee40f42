/*
 * Builds a small modal dialog entirely in its constructor: a title, two credit lines, a date line
 * and one button, stacked in a vertical layout. No widget is kept in a member; each is owned by
 * the dialog through Qt's parent chain and goes with it. The object names let findChild reach the
 * widgets from outside.
 */
#include "app/about.h"

#include "app/common/buttonrows.h"
#include "app/common/help.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

AboutDialog::AboutDialog(const std::filesystem::path& work, QWidget* parent) : QDialog(parent) {
    setObjectName("about");
    setWindowTitle(QStringLiteral("TAVO v6.0"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Corvale Budget Generator v6.0"), this);
    title->setObjectName("title");
    QFont f = title->font();
    f.setBold(true);
    // Scales the size the label inherited, so 10 points become 14 and the title follows the
    // application's font.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    title->setAlignment(Qt::AlignHCenter);
    auto* by = new QLabel(QStringLiteral("Developed by"), this);
    by->setAlignment(Qt::AlignHCenter);
    auto* makers = new QLabel(QStringLiteral("the developers of this budgeting program,\n"
                                             "for farm managers, advisers and students\n"
                                             "of farm business planning"),
                              this);
    makers->setObjectName("makers");
    makers->setAlignment(Qt::AlignHCenter);
    auto* upd = new QLabel(QStringLiteral("Last Update: 04/30/08"), this);
    upd->setObjectName("lastupdate");
    upd->setAlignment(Qt::AlignHCenter);
    auto* buttons = button_row(this);
    QPushButton* cont = add_row_button(buttons, "continue", QStringLiteral("Continue"),
                                       QDialogButtonBox::AcceptRole);
    // Return presses this button, so the dialog can be left from the keyboard either way.
    cont->setDefault(true);
    lay->addWidget(title);
    lay->addSpacing(8);
    lay->addWidget(by);
    lay->addWidget(makers);
    lay->addSpacing(8);
    lay->addWidget(upd);
    lay->addWidget(buttons);
    // Escape closes a dialog through reject(), the same as Continue.
    connect(cont, &QPushButton::clicked, this, &QDialog::accept);
    install_help_key(this, work, help_topic::about);
}

} // namespace tavo
