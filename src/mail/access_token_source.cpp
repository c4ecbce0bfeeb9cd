// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/access_token_source.h"

#include "mail/oauth_token_sources.h"
#include "mail/password_command.h"

// Builds the ordered list of token sources and walks it, either to fetch one secret or to learn
// whether some source has a sign-in. Order decides the outcome: the first answer other than NONE
// ends a fetch, and later sources are not asked. The caller owns the list, so a pointer received
// through pGiver is valid only as long as that list lives.
std::vector<std::unique_ptr<CAccessTokenSource>> ProgramAccessTokenSources() {
    std::vector<std::unique_ptr<CAccessTokenSource>> sources;
    sources.push_back(std::make_unique<COnlineAccountsSource>());
    sources.push_back(std::make_unique<CSignInTokenSource>());
    sources.push_back(std::make_unique<CPasswordCommandSource>());
    return sources;
}

SAccessToken FetchAccessToken(const std::vector<std::unique_ptr<CAccessTokenSource>>& sources,
                              const CSettings& settings, const SSignInRequest& request,
                              CAccessTokenSource** pGiver) {
    // Cleared first, so that the early returns below leave no stale source behind.
    if (pGiver != nullptr) {
        *pGiver = nullptr;
    }
    for (const auto& source : sources) {
        // Looked at before each source, so a cancel raised while one was answering NONE keeps the
        // next from starting.
        if (request.pCancel != nullptr && request.pCancel->load()) {
            return {EAccessTokenStatus::CANCELLED, {}, {}};
        }
        SAccessToken answer = source->Fetch(settings, request);
        if (answer.status == EAccessTokenStatus::NONE) {
            continue;
        }
        if (answer.status == EAccessTokenStatus::OK && pGiver != nullptr) {
            *pGiver = source.get();
        }
        return answer;
    }
    return {};
}

bool AnyHasSignIn(const std::vector<std::unique_ptr<CAccessTokenSource>>& sources,
                  const CSettings& settings, const SSignInRequest& request) {
    for (const auto& source : sources) {
        if (source->HasSignIn(settings, request)) {
            return true;
        }
    }
    return false;
}
