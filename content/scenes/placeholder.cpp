// The scene builders land here.
