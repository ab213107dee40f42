#include "app/common/fieldentry.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QValidator>

namespace tavo {

namespace {

// One character, Y or N; a lower-case y or n becomes a capital.
class YesNoValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        if (input.isEmpty() || input == "Y" || input == "N")
            return Acceptable;
        return Invalid;
    }
};

} // namespace

void show_entry_tip(QWidget* w, const QString& text) {
    QToolTip::showText(w->mapToGlobal(QPoint(0, w->height())), text, w);
}

QString field_caption(QWidget* w) {
    if (!w)
        return "This entry";
    QString text = w->property("caption").toString();
    if (text.isEmpty())
        text = w->accessibleName();
    if (text.isEmpty() && w->window()) {
        for (auto* l : w->window()->findChildren<QLabel*>())
            if (l->buddy() == w) {
                text = l->text();
                // "&&" shows one "&"; a single "&" marks the access key.
                text.replace("&&", QChar(0x1));
                text.remove('&');
                text.replace(QChar(0x1), "&");
                break;
            }
    }
    text = text.simplified();
    // "Speed (mph)" reads "Speed" in a sentence; a caption that is only a
    // parenthesis stays as it is.
    static const QRegularExpression unit("\\s*\\([^()]*\\)$");
    QString bare = text;
    bare.remove(unit);
    if (!bare.isEmpty())
        text = bare;
    while (text.endsWith(':'))
        text.chop(1);
    text = text.trimmed();
    return text.isEmpty() ? QString("This entry") : text;
}

void apply_number_entry(QLineEdit* edit, const FieldDef& field, FieldUse use) {
    // Every keystroke is taken: a limit or a filter would store another
    // number than the one typed (85.5 as 855 once the point is dropped).
    edit->setValidator(nullptr);
    edit->setMaxLength(32767);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, field, use](const QString& text) {
        const TypedNumber why = number_prefix_problem(field, text.trimmed().toStdString(), use);
        if (why != TypedNumber::Fits) {
            show_entry_tip(edit, QString::fromStdString(
                                     number_message(field_caption(edit).toStdString(), field, why, use)));
        } else if (QToolTip::isVisible() && QToolTip::text().startsWith(field_caption(edit) + " takes ")) {
            // The text can become a number again: the tip that said what the
            // field takes goes (a tip of another kind stays).
            QToolTip::hideText();
        }
    });
}

void apply_text_entry(QLineEdit* edit, int width) {
    if (width > 0 && (edit->maxLength() > width))
        edit->setMaxLength(width);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        const QString caption = field_caption(edit);
        if (dynamic_cast<const YesNoValidator*>(edit->validator()))
            show_entry_tip(edit, QString("%1 takes Y or N").arg(caption));
        else if (edit->validator())
            show_entry_tip(edit, QString("%1 takes at most %2 digits").arg(caption).arg(edit->maxLength()));
        else if (edit->text().size() >= edit->maxLength())
            show_entry_tip(edit,
                           QString("%1 takes at most %2 characters").arg(caption).arg(edit->maxLength()));
    });
}

void apply_mask(QLineEdit* edit, const QString& mask, int fieldWidth) {
    if (mask.isEmpty()) {
        edit->setMaxLength(fieldWidth > 0 ? fieldWidth : 32767);
        return;
    }
    if (mask == "Y") {
        edit->setMaxLength(1);
        edit->setValidator(new YesNoValidator(edit));
        return;
    }
    if (mask.count('9') == mask.size()) {
        edit->setMaxLength(static_cast<int>(mask.size()));
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(mask.size())), edit));
        return;
    }
    // n "X": any n characters. Any other picture counts by its length.
    edit->setMaxLength(static_cast<int>(mask.size()));
}

void apply_field_entry(QLineEdit* edit, const FieldDef& f, FieldUse use) {
    switch (use) {
    case FieldUse::Number:
    case FieldUse::WholeNumber: apply_number_entry(edit, f, use); break;
    case FieldUse::Date:
        // A text too long for a date is refused whole, never cut into one.
        edit->setMaxLength(32767);
        edit->setPlaceholderText("mm/dd/yy");
        break;
    case FieldUse::Text: apply_text_entry(edit, f.width); break;
    }
}

} // namespace tavo
