#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

// A short help on regular expressions: a title, an introduction, six example patterns with a
// description each (patterns selectable for copying), and a note. Texts are looked up when the
// view is built. Main thread.
class RegexHelpView : public QWidget {
    Q_OBJECT

public:
    struct Example {
        QUuid id;
        QString pattern;
        QString desc;
    };

    explicit RegexHelpView(QWidget* parent = nullptr);

    const QList<Example>& examples() const { return m_examples; }

    // A new list: new ids, descriptions in the current language.
    static QList<Example> makeExamples();

private:
    QList<Example> m_examples;
};
