// The child of the hand-off benchmark: a program that exits at once.
int main() { return 0; }
