#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

// One row of the about pane's links: the symbol and the title in the accent colour. The whole
// row, the empty space right of the title included, takes the click.
class AboutLinkRow : public QAbstractButton {
    Q_OBJECT
public:
    AboutLinkRow(const QString &title, const QString &symbol, const QString &address, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    const QString &address() const { return m_address; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_address;
};

// The invitation to a donation, with its "Support" button; empty where the donation link is not
// offered.
class SupportCard : public QWidget {
    Q_OBJECT
public:
    explicit SupportCard(bool showsDonateLink, QWidget *parent = nullptr);

    // Absent without the donation link.
    QPushButton *supportButton() const { return m_support; }

private:
    QPushButton *m_support = nullptr;
};

// The about pane: the application's icon, name, version and tagline, the support card, the links
// to help, privacy and terms (and the store's review page in a store build), and the legal lines.
// It writes nothing.
class AboutPane : public QWidget {
    Q_OBJECT
public:
    struct Facts {
        // "CFBundleShortVersionString" and "CFBundleVersion" of the original: the application's
        // version and the build's identifier, each absent when not set.
        std::optional<QString> shortVersion;
        std::optional<QString> build;
        bool isOnAppStore = false;
        bool showsDonateLink = true;
    };

    explicit AboutPane(const Facts &facts, QWidget *parent = nullptr);

    // What this build says: its version and build identifier and the two flags of its links.
    static Facts installed();
    static QString versionString(const std::optional<QString> &shortVersion, const std::optional<QString> &build);

    // Opens an address with the desktop's default handler; an address that is not a URL does nothing.
    static void openAddress(const QString &address);

    QLabel *name() const { return m_name; }
    QLabel *version() const { return m_version; }
    QLabel *tagline() const { return m_tagline; }
    SupportCard *supportCard() const { return m_support; }
    // The links card: its rows and dividers, top to bottom.
    QWidget *linksCard() const { return m_links; }
    QList<AboutLinkRow *> linkRows() const;
    QList<QLabel *> footerLines() const { return m_footer; }

private:
    QLabel *m_name = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_tagline = nullptr;
    SupportCard *m_support = nullptr;
    QWidget *m_links = nullptr;
    QList<QLabel *> m_footer;
};
