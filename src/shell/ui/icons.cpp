// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>

#include "res/command_ids.h"
#include "shell/state_icons.h"

namespace {

// Renders one SVG file at whatever size is asked, so the pictures stay sharp from the tray's
// 16 pixels to a high-resolution tool bar, without depending on an image plugin.
class CSvgIconEngine final : public QIconEngine {
public:
    // The file is parsed once here; clones share the renderer instead of loading it again.
    explicit CSvgIconEngine(const QString& path)
        : m_strPath(path), m_pRenderer(std::make_shared<QSvgRenderer>(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Drawn by way of pixmap(), so the pale rim and the disabled look are the same on both
        // paths.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the picture is returned; a pixmap should not
            // be handed on while it is being painted.
            QPainter painter(&picture);
            if (IsDarkPalette()) {
                // The rim goes first, so that the picture itself covers its middle.
                DrawHalo(painter, size);
            }
            m_pRenderer->render(&painter);
            if (mode == QIcon::Disabled) {
                // A pale picture: the same shape at a third of its strength.
                painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                // DestinationIn keeps the colours drawn so far and scales their opacity by that of
                // the fill: 90 of 255 is about 0.35. The black of the fill does not show.
                painter.fillRect(picture.rect(), QColor(0, 0, 0, 90));
            }
        }
        return picture;
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        // An SVG has no sizes of its own to choose from, so the size asked for is granted.
        return size;
    }

    // The copy shares the renderer through its shared_ptr.
    QIconEngine* clone() const override { return new CSvgIconEngine(*this); }
    QString key() const override { return QStringLiteral("larkbell-svg"); }
    // A file that could not be loaded makes the whole icon count as null.
    bool isNull() override { return !m_pRenderer->isValid(); }

private:
    static bool IsDarkPalette() {
        // Lightness runs from 0 to 255. It is read at each drawing, so icons already made follow a
        // change of palette when next drawn.
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }

    // The pictures are drawn with dark outlines for light backgrounds; on a dark one a pale
    // rim around the shape keeps them legible.
    void DrawHalo(QPainter& painter, const QSize& size) const {
        QPixmap shape(size);
        shape.fill(Qt::transparent);
        {
            QPainter shapePainter(&shape);
            m_pRenderer->render(&shapePainter);
            // SourceIn replaces the colours by pale grey but keeps the opacity of the shape, which
            // leaves its silhouette.
            shapePainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            shapePainter.fillRect(shape.rect(), QColor(235, 235, 235, 200));
        }
        // The rim grows with the picture: 48 pixels give 2, while 16 would give 0 and are raised
        // to 1.
        const int step = std::max(1, size.width() / 24);
        for (const QPoint offset :
             {QPoint(-step, 0), QPoint(step, 0), QPoint(0, -step), QPoint(0, step)}) {
            painter.drawPixmap(offset, shape);
        }
    }

    QString m_strPath;
    std::shared_ptr<QSvgRenderer> m_pRenderer;
};

QIcon SvgIcon(const QString& path) {
    // The path functions return an empty path for unknown numbers; it becomes a null icon here,
    // without an engine.
    if (path.isEmpty()) {
        return QIcon();
    }
    // QIcon takes ownership of the engine.
    return QIcon(new CSvgIconEngine(path));
}

bool IsStateIcon(UINT iconId) {
    return iconId == IDI_APPLICATION_ICON || iconId == IDI_ERROR_STATE || iconId == IDI_TRANSFER ||
           (iconId >= IDI_NO_MAIL && iconId <= IDI_MAIL_MANY);
}

}  // namespace

QString StateIconPath(UINT iconId) {
    // Refused here, so that no path to a picture outside the known set is built.
    if (!IsStateIcon(iconId)) {
        return QString();
    }
    if (iconId == IDI_APPLICATION_ICON) {
        return QStringLiteral(":/icons/larkbell.svg");
    }
    return QStringLiteral(":/icons/state-%1.svg").arg(iconId);
}

QString ToolBarImagePath(int image) {
    if (image < 0 || image >= TOOL_BAR_IMAGE_COUNT) {
        return QString();
    }
    // The image number is part of the file name: image 3 is ":/icons/tool-3.svg".
    return QStringLiteral(":/icons/tool-%1.svg").arg(image);
}

QIcon StateIcon(UINT iconId) {
    return SvgIcon(StateIconPath(iconId));
}

QIcon ApplicationIcon() {
    return StateIcon(IDI_APPLICATION_ICON);
}

QIcon ToolBarImage(int image) {
    return SvgIcon(ToolBarImagePath(image));
}

QString ThemeIconName(UINT command) {
    switch (command) {
        case ID_FILE_CLEAR_MAIL:
            return QStringLiteral("edit-clear");
        case ID_MAIL_CHECK:
            return QStringLiteral("mail-receive");
        case ID_MAIL_STOP:
            return QStringLiteral("process-stop");
        case ID_MAIL_DELETE_SELECTED:
            return QStringLiteral("edit-delete");
        case ID_MAIL_VIEW_SELECTED:
            return QStringLiteral("edit-find");
        case ID_MAIL_OPTIONS:
            return QStringLiteral("preferences-system");
        case ID_VIEW_HIDE:
            return QStringLiteral("window-minimize");
        case ID_APP_ABOUT:
            return QStringLiteral("help-about");
        case ID_MAIL_RUN_READER:
            return QStringLiteral("mail-message-new");
        case ID_HELP_INDEX:
            return QStringLiteral("help-contents");
        case ID_APP_EXIT:
            return QStringLiteral("application-exit");
        default:
            // An empty name tells the caller to use the program's own picture or none.
            return QString();
    }
}
