#include "office/office_session.h"

#include "office/office_logging.h"
#include "office/uno_values.h"

#include <QElapsedTimer>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How long a starting office may take to answer before the start counts as failed.
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
// How long a terminated office may take to go before it is ended by force.
constexpr int kQuitLimitMs = 5000;
// A first start on a new profile asks once to be started again; more than a few such requests in a
// row means something else is wrong.
constexpr int kRestartRequests = 3;

QString StartFailed(const QString& reason) {
    return QStringLiteral("LibreOffice could not be started: %1.").arg(reason);
}

} // namespace

OfficeSession::~OfficeSession() {
    abandon();
}

QString OfficeSession::start() {
    if (up())
        return {};
    try {
        if (!local_.is())
            local_ = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception& e) {
        return StartFailed(QStringLiteral("its libraries could not be set up (%1)").arg(ExceptionText(e)));
    }
    QElapsedTimer took;
    took.start();
    QString error = process_.launch();
    if (error.isEmpty())
        error = connect();
    if (error.isEmpty())
        qCInfo(lcOffice) << "office started, answering after" << took.elapsed() << "ms";
    else
        qCInfo(lcOffice) << error;
    return error;
}

QString OfficeSession::connect() {
    const Clock::time_point until = Clock::now() + kStartLimit;
    int restartRequests = 0;
    QString lastFailure;
    for (;;) {
        try {
            const css::uno::Reference<css::bridge::XUnoUrlResolver> resolver =
                css::bridge::UnoUrlResolver::create(local_);
            const QString url =
                QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(process_.pipeName());
            remote_.set(resolver->resolve(ToUno(url)), css::uno::UNO_QUERY_THROW);
            desktop_ = css::frame::Desktop::create(remote_);
            return {};
        } catch (const css::connection::NoConnectException&) {
            // Not listening yet.
        } catch (const css::uno::Exception& e) {
            // Listening, but not ready for clients yet, or gone while connecting.
            lastFailure = ExceptionText(e);
        }
        remote_.clear();
        if (!process_.running()) {
            if (process_.askedForRestart() && ++restartRequests <= kRestartRequests) {
                qCInfo(lcOffice) << "office asked to be started again";
                if (QString error = process_.launch(); !error.isEmpty())
                    return StartFailed(error);
                continue;
            }
            return StartFailed(process_.endedHow());
        }
        if (Clock::now() >= until) {
            process_.kill();
            return StartFailed(
                lastFailure.isEmpty()
                    ? QStringLiteral("it did not answer within a minute")
                    : QStringLiteral("it did not answer within a minute (%1)").arg(lastFailure));
        }
        std::this_thread::sleep_for(kConnectRetry);
    }
}

bool OfficeSession::answers() {
    if (!up() || !process_.running())
        return false;
    try {
        return remote_->getServiceManager().is();
    } catch (const css::uno::Exception&) {
        return false;
    }
}

void OfficeSession::abandon() {
    if (up())
        qCInfo(lcOffice) << "office given up and ended";
    // The process goes first: the line to it then closes, and letting go of its objects sends nothing.
    process_.kill();
    desktop_.clear();
    remote_.clear();
}

void OfficeSession::quit() {
    bool terminating = false;
    if (up() && process_.running()) {
        try {
            terminating = desktop_->terminate();
        } catch (const css::uno::Exception&) {
            // It may go before it answers; waiting for the process below tells.
            terminating = true;
        }
    }
    desktop_.clear();
    remote_.clear();
    const bool wasUp = process_.running();
    if (!terminating || !process_.waitForEnd(kQuitLimitMs)) {
        process_.kill();
        if (wasUp)
            qCInfo(lcOffice) << "office did not stop when asked and was ended";
    } else {
        qCInfo(lcOffice) << "office stopped";
    }
    process_.removeProfile();
}
