// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pop_scripts.h"

// Builds test messages and the scripted POP3 conversations about them. The small steps (greeting,
// CAPA, login, QUIT) are joined with operator+ into whole checks, and TopReply and ListReply
// render the same messages as server text, so what a script announces agrees with what it
// delivers. Order matters throughout, as each script is the sequence of steps in one conversation.
STestMail Mail(char letter) {
    const std::string name(1, letter);
    // 'A' gives size 1000 and 'C' gives 1000 + 100 * 2 = 1200. The letter also ends the date text,
    // so all three headers differ between letters.
    return {name + "@example.org", "Subject " + name, "Mon, 1 Jan 2024 10:00:0" + name,
            static_cast<std::uint32_t>(1000 + 100 * (letter - 'A'))};
}

std::vector<STestMail> Mails(const std::string& letters) {
    std::vector<STestMail> mails;
    for (const char letter : letters) {
        mails.push_back(Mail(letter));
    }
    return mails;
}

std::vector<STestMail> NumberedMails(int count) {
    std::vector<STestMail> mails;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        // The zero keeps the seconds at two digits: message 9 has 09:00:09 and size 1008, message
        // 10 has 09:00:10 and size 1009.
        mails.push_back({"sender" + n + "@example.org", "Subject " + n,
                         "Tue, 2 Jan 2024 09:00:" + std::string(i < 10 ? "0" : "") + n,
                         static_cast<std::uint32_t>(999 + i)});
    }
    return mails;
}

std::string TopReply(const STestMail& mail) {
    // The empty line ends the headers, and the line with a single dot ends the multi-line reply.
    return "+OK\r\nFrom: " + mail.strFrom + "\r\nSubject: " + mail.strSubject +
           "\r\nDate: " + mail.strDate + "\r\n\r\nbody\r\n.\r\n";
}

std::string ListReply(const std::vector<STestMail>& mails) {
    std::string reply = "+OK " + std::to_string(mails.size()) + " messages\r\n";
    for (std::size_t i = 0; i < mails.size(); ++i) {
        // POP3 numbers messages from 1, so the position in the vector plus one is the number. An
        // empty vector leaves just the status line and the closing dot.
        reply += std::to_string(i + 1) + " " + std::to_string(mails[i].dwSize) + "\r\n";
    }
    return reply + ".\r\n";
}

// `first` is taken by value and extended, so the operands stay as they were and calls can be
// chained.
std::vector<SPeerStep> operator+(std::vector<SPeerStep> first,
                                 const std::vector<SPeerStep>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<SPeerStep> LoginScript(const std::string& stat, const std::vector<SPeerStep>& capa) {
    // CAPA comes before USER, so `capa` has to hold the complete exchange, both the command and
    // its reply.
    return capa + std::vector<SPeerStep>{
                      ClientSends(std::string("USER ") + TEST_USER),
                      ServerSays("+OK\r\n"),
                      ClientSends(std::string("PASS ") + TEST_PASSWORD),
                      ServerSays("+OK logged in\r\n"),
                      ClientSends("STAT"),
                      ServerSays(stat),
                  };
}

std::vector<SPeerStep> OpeningScript(std::size_t count, const std::vector<SPeerStep>& capa) {
    // STAT's total of 4096 is fixed and does not follow the messages' sizes; the count is the part
    // that varies.
    return std::vector<SPeerStep>{ServerSays("+OK ready\r\n")} +
           LoginScript("+OK " + std::to_string(count) + " 4096\r\n", capa);
}

std::vector<SPeerStep> QuitScript() {
    return {ClientSends("QUIT"), ClientCloses()};
}

// Unlike QuitScript, the server answers before the client is expected to close.
std::vector<SPeerStep> AnsweredQuitScript() {
    return {ClientSends("QUIT"), ServerSays("+OK bye\r\n"), ClientCloses()};
}

std::vector<SPeerStep> CapaRefused() {
    return {ClientSends("CAPA"), ServerSays("-ERR unknown command\r\n")};
}

std::vector<SPeerStep> CapaWithPipelining() {
    return {ClientSends("CAPA"), ServerSays("+OK\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n")};
}

std::vector<SPeerStep> PipelinedCheckScript(const std::vector<STestMail>& mails) {
    std::vector<SPeerStep> script = OpeningScript(mails.size(), CapaWithPipelining());
    // Gathers the replies while the commands are scripted. For two messages the client sends TOP 1
    // 5, TOP 2 5 and LIST, and only then does the server speak, with both headers and the list in
    // a single step.
    std::string replies;
    for (std::size_t j = 0; j < mails.size(); ++j) {
        script.push_back(ClientSends("TOP " + std::to_string(j + 1) + " 5"));
        replies += TopReply(mails[j]);
    }
    script.push_back(ClientSends("LIST"));
    script.push_back(ServerSays(replies + ListReply(mails)));
    return script + QuitScript();
}

std::vector<SPeerStep> CheckScript(const std::vector<STestMail>& mails) {
    std::vector<SPeerStep> script = OpeningScript(mails.size());
    for (std::size_t j = 0; j < mails.size(); ++j) {
        script.push_back(ClientSends("TOP " + std::to_string(j + 1) + " 5"));
        // Each reply directly follows its TOP, so a client that waits for one answer before the
        // next command gets through.
        script.push_back(ServerSays(TopReply(mails[j])));
    }
    script.push_back(ClientSends("LIST"));
    script.push_back(ServerSays(ListReply(mails)));
    return script + QuitScript();
}
