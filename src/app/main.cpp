#include <cstdio>

int main() {
  std::puts("quillmark: the game is not assembled yet.");
  return 0;
}
