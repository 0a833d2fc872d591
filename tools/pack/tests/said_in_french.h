// Every message the tools make is said in French as well, for the Studio: the
// French is there, is not the English copied, and has no English spliced in
// (a reason passed up in one language only would show as English words).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

template <class Message>
void expectSaidInFrench(const std::vector<Message>& list) {
    for (const Message& m : list) {
        EXPECT_FALSE(m.french.empty()) << "no French for: " << m.text;
        EXPECT_NE(m.french, m.text);
        for (const char* english : {" the ", " is ", " and ", " not ", " of ", " has ", " cannot ", " write ",
                                    " picture", " file", " answer", " line"}) {
            EXPECT_EQ((" " + m.french + " ").find(english), std::string::npos)
                << "\"" << english << "\" in the French of \"" << m.text << "\": " << m.french;
        }
    }
}
