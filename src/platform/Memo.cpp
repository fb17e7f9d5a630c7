#include "Memo.h"

#include <QPlainTextEdit>

#include "QtBridge.h"

TMemo::TMemo(TControl* parent)
    : TControl(parent, new QPlainTextEdit)
{
    auto* edit = static_cast<QPlainTextEdit*>(WidgetOf(*this));
    edit->setReadOnly(true);
    // Read-only text still takes the keyboard, so that it can be selected
    // and copied without a mouse.
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
}

std::string TMemo::Text() const
{
    return FromQString(static_cast<QPlainTextEdit*>(WidgetOf(*this))->toPlainText());
}

void TMemo::SetText(const std::string& text)
{
    static_cast<QPlainTextEdit*>(WidgetOf(*this))->setPlainText(ToQString(text));
}

void TMemo::SetWordWrap(bool wrap)
{
    static_cast<QPlainTextEdit*>(WidgetOf(*this))
        ->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
