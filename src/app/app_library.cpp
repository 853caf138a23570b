// App: the objects of every module are linked in beside this file.
