// The yardstick for a click on Draw: a Qt Widgets program with the same two
// windows, titles, places and Draw button as the program, whose Draw shows
// a picture it already holds in Qt's native format, in one repaint. What a
// Draw costs beyond it, from the click to the exact picture on the screen,
// is its arithmetic and its immediate repaints.
//
// Usage: prebuilt_picture PICTURE.png

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

#include "NativePicture.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: prebuilt_picture PICTURE.png\n");
        return 2;
    }
    const QImage picture = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "prebuilt_picture: cannot read %s\n", argv[1]);
        return 1;
    }

    QWidget panel;
    panel.setWindowTitle("Control Panel");
    panel.setGeometry(24, 43, 172, 144);
    QPushButton draw("Draw", &panel);
    draw.setGeometry(7, 7, 72, 33);

    NativePictureWidget window(picture.size());
    window.setWindowTitle("Shade Casted on Background");
    window.move(220, 40);

    QObject::connect(&draw, &QPushButton::clicked, [&] {
        window.picture = picture;
        window.repaint();
    });
    panel.show();
    window.show();
    return application.exec();
}
