// The history's shared sequences through the Qt window, as a person works
// it: the buttons clicked, the box toggled, typing at the end of the text,
// Ctrl+Z and Ctrl+Y; the text read back through Copy, and whether Undo and
// Redo are offered, from the text area's own menu.
#include "history_sequences.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using history_sequences::Act;

class TestWindowHistory : public QObject {
    Q_OBJECT

    // Whether the text area's menu offers Undo (or Redo), as the user sees it.
    static bool offered(QPlainTextEdit* edit, const QString& name)
    {
        const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        for (QAction* action : menu->actions())
            if (action->text().remove(u'&').startsWith(name))
                return action->isEnabled();
        return false;
    }

private slots:
    void sharedSequences_data()
    {
        QTest::addColumn<int>("index");
        int index = 0;
        for (const history_sequences::Sequence& sequence : history_sequences::all())
            QTest::newRow(sequence.name) << index++;
    }

    void sharedSequences()
    {
        QFETCH(int, index);
        const history_sequences::Sequence& sequence = history_sequences::all()[std::size_t(index)];
        FakeDesktopWindow w(sequence.bound);
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        const auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); };
        int row = 0;
        for (const history_sequences::Row& step : sequence.rows) {
            ++row;
            switch (step.act) {
            case Act::Paste:
                w.clipboard.content = tagwell::Text(step.with);
                click(w.form.ZhanTie);
                break;
            case Act::ConvertOn:
            case Act::ConvertOff:
                if (w.form.Pre->isChecked() != (step.act == Act::ConvertOn))
                    click(w.form.Pre);
                QCOMPARE(w.form.Pre->isChecked(), step.act == Act::ConvertOn);
                click(w.form.ZhuanHuan);
                break;
            case Act::Clear:
                click(w.form.QingKong);
                break;
            case Act::Type:
                w.form.WenBen->setFocus();
                QTest::keyClick(w.form.WenBen, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(w.form.WenBen, QString::fromStdU16String(std::u16string(step.with)));
                break;
            case Act::Undo:
                QTest::keySequence(w.form.WenBen, QKeySequence(u"Ctrl+Z"_s));
                break;
            case Act::Redo:
                QTest::keySequence(w.form.WenBen, QKeySequence(u"Ctrl+Y"_s));
                break;
            }
            // The widget's own Undo turns a page once Qt is done with it.
            QCoreApplication::processEvents();
            const QString where = u"%1, row %2"_s.arg(QLatin1StringView(sequence.name)).arg(row);
            QVERIFY2(offered(w.form.WenBen, u"Undo"_s) == step.canUndo, qPrintable(where));
            QVERIFY2(offered(w.form.WenBen, u"Redo"_s) == step.canRedo, qPrintable(where));
            click(w.form.FuZhi);
            QVERIFY2(w.clipboard.content == tagwell::Text(step.text), qPrintable(where));
            QVERIFY2(w.failures.isEmpty(), qPrintable(where));
        }
    }
};

QTEST_MAIN(TestWindowHistory)
#include "tst_window_history.moc"
