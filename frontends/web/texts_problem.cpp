#include "frontends/web/texts_problem.h"

std::string SayProblem(const TextsProblem& problem) {
  // A character's problem says which text it is in, as a texts file's
  // does; the others name their text already.
  const std::string& message = problem.problem.message;
  const bool aCharacters = problem.piece || problem.field == TextField::kClosing1 ||
                           problem.field == TextField::kClosing2;
  if (aCharacters && !message.starts_with("the ")) {
    return std::string(NameOf(problem.field)) + ": " + message;
  }
  return message;
}
