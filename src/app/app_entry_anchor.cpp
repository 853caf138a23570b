// App's own translation unit; the modules' objects are linked in beside it.
