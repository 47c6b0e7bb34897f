/*
 * Keeps a separate QLabel beside the edit in the same parent. event() follows the edit's moves,
 * resizes, showing, hiding and reparenting, and placeLabel() recomputes the label's geometry from
 * the edit's own for the chosen position.
 */
#include "platform/vcl/LabeledEdit.h"

#include <QEvent>
#include <algorithm>

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent)
{
    // Owned by the common parent when there is one, else by us (below).
    m_label = new QLabel(parent);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setBuddy(this);
    placeLabel();
}

TLabeledEdit::~TLabeledEdit()
{
    // The label is not the edit's child, so it is deleted here. The QPointer is null if the label
    // has already been destroyed.
    delete m_label.data();
}

bool TLabeledEdit::event(QEvent* event)
{
    // The base handles the event first, so placeLabel sees the geometry after the change.
    const bool result = QLineEdit::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        placeLabel();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (m_label)
            m_label->setVisible(event->type() == QEvent::Show);
        break;
    case QEvent::ParentChange:
        if (m_label) {
            m_label->setParent(parentWidget());
            placeLabel();
        }
        break;
    default:
        break;
    }
    return result;
}

void TLabeledEdit::SetLabelPosition(TLabelPosition position)
{
    m_position = position;
    placeLabel();
}

void TLabeledEdit::placeLabel()
{
    if (!m_label)
        return;
    const int h = m_label->sizeHint().height();
    if (m_position == lpLeft) {
        const int w = m_label->sizeHint().width();
        // The label ends 3 pixels left of the edit and is centred vertically. With the edit at y
        // 50 and height 24 and a label 16 high, the label's top is 54.
        m_label->setGeometry(x() - w - 3, y() + (height() - h) / 2, w, h);
        return;
    }
    // Above the edit, the label is at least as wide as the edit and sits 3 pixels over it.
    m_label->setGeometry(x(), y() - h - 3, std::max(width(), m_label->sizeHint().width()), h);
}
