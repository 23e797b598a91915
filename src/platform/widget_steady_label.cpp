#include "platform/widget_steady_label.h"

#include <QEvent>

SteadyLabel::SteadyLabel(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    setSizePolicy(label_->sizePolicy());
}

QSize SteadyLabel::sizeHint() const {
    widest_ = widest_.expandedTo(label_->sizeHint());
    return widest_;
}

QSize SteadyLabel::minimumSizeHint() const {
    return {1, label_->minimumSizeHint().height()};
}

bool SteadyLabel::event(QEvent* event) {
    switch (event->type()) {
    // The label's text or font changed: the room grows when the label needs more than it has had.
    case QEvent::LayoutRequest:
        if (label_->sizeHint().expandedTo(widest_) != widest_)
            updateGeometry();
        break;
    // Another font or style measures every text anew.
    case QEvent::FontChange:
    case QEvent::StyleChange:
        widest_ = QSize();
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void SteadyLabel::resizeEvent(QResizeEvent* event) {
    label_->setGeometry(rect());
    QWidget::resizeEvent(event);
}
