#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// The program's modal message boxes. While a Recorder exists, boxes are recorded instead of shown,
// so tests never wait on a modal window.
class CMessageBox final {
public:
    struct Box {
        QString caption;
        QString text;
    };

    // Error icon, one OK button, owned by `parent`; returns when the box is closed.
    static void ShowError(QWidget* parent, const QString& caption, const QString& text);

    class Recorder final {
    public:
        // `whileOpen` runs in place of the box's modal loop, e.g. to deliver timer ticks "while it is open".
        explicit Recorder(std::function<void(const Box&)> whileOpen = {});
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;

        const std::vector<Box>& Boxes() const { return m_boxes; }
        QStringList Texts() const;

    private:
        friend class CMessageBox;
        std::vector<Box> m_boxes;
        std::function<void(const Box&)> m_whileOpen;
        Recorder* m_pPrevious;
    };

private:
    static Recorder* s_pRecorder;
};
