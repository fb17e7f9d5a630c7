#pragma once

// A widget that paints a picture it holds in Qt's own 32-bit format,
// unscaled and opaque, as a Qt programmer would write it: what the bench
// holds the image control and the whole program against.

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

class NativePictureWidget : public QWidget {
public:
    explicit NativePictureWidget(QSize size)
        : picture(size, QImage::Format_RGB32)
    {
        picture.fill(Qt::white);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(size);
    }

    QImage picture;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (const QRect& rect : event->region())
            painter.drawImage(rect.topLeft(), picture, rect);
    }
};
