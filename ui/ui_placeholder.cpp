// The reader window lives here.
