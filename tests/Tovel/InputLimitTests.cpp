#include "Tovel/InputLimits.h"
#include "Tovel/Overlay/QueryFieldLimit.h"
#include "Tovel/QuickCapturePanel.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QLabel>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A paste that does not fit a single-line field is cut to its limit and the field says why; one
// that fits goes in whole and says nothing.
TEST(InputLimits, APasteTooLongForAFieldIsCutToItsLimitWithAMessage)
{
    struct Case {
        const char *name;
        std::function<QLineEdit *(std::unique_ptr<QWidget> &owner)> make;
        int limit;
        QString message;
    };
    const QList<Case> cases{
        {"search field",
         [](std::unique_ptr<QWidget> &owner) {
             auto *field = new QLineEdit;
             owner.reset(field);
             new QueryFieldLimit(field);
             return field;
         },
         InputLimits::queryCharacters, QStringLiteral("Search text is limited to 1,000 characters.")},
        {"capture panel",
         [](std::unique_ptr<QWidget> &owner) {
             auto *panel = new QuickCapturePanel;
             owner.reset(panel);
             return static_cast<QLineEdit *>(panel->field());
         },
         InputLimits::capturedLineCharacters, QStringLiteral("A captured line is limited to 10,000 characters.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> owner;
        QLineEdit *field = c.make(owner);
        owner->show();
        QApplication::setActiveWindow(owner.get());
        field->setFocus();
        auto *limit = field->findChild<QueryFieldLimit *>();
        ASSERT_NE(limit, nullptr);

        // Fits: taken whole, nothing said.
        QGuiApplication::clipboard()->setText(QString(c.limit - 3, QLatin1Char('a')));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text().size(), c.limit - 3);
        EXPECT_TRUE(limit->lastMessage().isEmpty());

        // Past the limit (400 KB of one line): cut to fit, and the field says so.
        QGuiApplication::clipboard()->setText(QString(400000, QLatin1Char('b')));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text().size(), c.limit);
        EXPECT_TRUE(field->text().endsWith(QStringLiteral("abbb")));
        EXPECT_TRUE(limit->lastMessage().startsWith(c.message)) << limit->lastMessage().toStdString();
        QTest::qWait(20);
        ASSERT_NE(limit->notice(), nullptr);
        EXPECT_TRUE(limit->notice()->isVisible());
        EXPECT_EQ(limit->notice()->text(), limit->lastMessage());
        // Typing stops at the limit too.
        QTest::keyClicks(field, QStringLiteral("zz"));
        EXPECT_EQ(field->text().size(), c.limit);
    }
}
