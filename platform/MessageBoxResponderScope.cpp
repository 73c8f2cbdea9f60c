// SPDX-License-Identifier: MIT
// The chain of responder scopes in existence, innermost first.
#include "platform/MessageBoxResponderScope.h"

namespace {

// The scopes in existence, innermost first through their outer_ links.
MessageBoxResponderScope*& Scopes() {
    static MessageBoxResponderScope* innermost = nullptr;
    return innermost;
}

} // namespace

MessageBoxResponderScope::MessageBoxResponderScope(MessageBoxResponder responder)
    : responder_(std::move(responder)), outer_(Scopes()) {
    Scopes() = this;
}

MessageBoxResponderScope::~MessageBoxResponderScope() {
    // Scopes end in the reverse order as a rule; one ended out of turn is unlinked where it is.
    for (MessageBoxResponderScope** link = &Scopes(); *link; link = &(*link)->outer_) {
        if (*link == this) {
            *link = outer_;
            break;
        }
    }
}

MessageBoxResponder MessageBoxResponderScope::Innermost() {
    return Scopes() ? Scopes()->responder_ : MessageBoxResponder();
}
