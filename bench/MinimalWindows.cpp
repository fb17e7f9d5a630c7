// The yardstick for start-up: a minimal Qt Widgets program with the same
// two windows as the program (a 172 x 144 panel with three buttons and two
// labels, and a window showing a white 658 x 529 picture), placed where the
// program places them, and nothing else.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget panel;
    panel.setWindowTitle("Control Panel");
    panel.setGeometry(24, 43, 172, 144);
    QPushButton draw("Draw", &panel), exit("Exit", &panel), font("Font", &panel);
    draw.setGeometry(7, 7, 72, 33);
    exit.setGeometry(91, 7, 59, 33);
    font.setGeometry(8, 48, 73, 33);
    QLabel mark("\u00a9", &panel), credit("Shading demo", &panel);
    mark.setGeometry(7, 91, 11, 15);
    credit.setGeometry(20, 91, 74, 15);
    QObject::connect(&exit, &QPushButton::clicked, &application, &QApplication::quit);

    QLabel drawing;
    drawing.setWindowTitle("Shade Casted on Background");
    QImage picture(658, 529, QImage::Format_RGB888);
    picture.fill(Qt::white);
    drawing.setPixmap(QPixmap::fromImage(picture));
    drawing.setGeometry(220, 40, 658, 529);
    drawing.show();
    panel.show();
    return application.exec();
}
