#include "windowframe.h"

#include <QVBoxLayout>

WindowFrame::WindowFrame(QWidget *parent, QWidget *child)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setTitle(tr("Untitled"));
    if (child) {
        layout->addWidget(child);
        mainBody = child;
        resize(child->size());
    }
}

WindowFrame::~WindowFrame() = default;

void WindowFrame::setTitle(const QString &text)
{
    setWindowTitle(text);
}
