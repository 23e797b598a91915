#pragma once

#include "office/office_process.h"

#include <QString>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

// A running office and the line to it: starts soffice.bin, connects to it, and ends it. Used from the
// worker thread only.
class OfficeSession {
public:
    OfficeSession() = default;
    // Ends a running office at once.
    ~OfficeSession();
    OfficeSession(const OfficeSession&) = delete;
    OfficeSession& operator=(const OfficeSession&) = delete;

    // Starts the office and connects to it: an empty text, or why it could not, for the user.
    QString start();
    // Connected, as far as the client knows.
    bool up() const { return desktop_.is(); }
    // The process is still there (no call to the office).
    bool processRunning() { return process_.running(); }
    // The process is still there and answers a call.
    bool answers();
    css::uno::Reference<css::frame::XComponentLoader> loader() const {
        return css::uno::Reference<css::frame::XComponentLoader>(desktop_.get());
    }

    // Lets go of an office that failed: ends the process if it is still there; the profile stays for
    // the next start.
    void abandon();
    // Ends the office the orderly way, by force when it has not gone within seconds, and removes its
    // profile.
    void quit();

private:
    QString connect();

    OfficeProcess process_;
    css::uno::Reference<css::uno::XComponentContext> local_;
    css::uno::Reference<css::uno::XComponentContext> remote_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
};
