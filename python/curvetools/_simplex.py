def simplexfit(): pass
