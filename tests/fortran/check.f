C     Shared by the Fortran test models: counts a failed check and names it on the output.
      SUBROUTINE CHECK(OK, WHAT, NFAIL)
      IMPLICIT NONE
      LOGICAL OK
      CHARACTER*(*) WHAT
      INTEGER NFAIL
      IF (.NOT. OK) THEN
        PRINT *, 'FAILED: ', WHAT
        NFAIL = NFAIL + 1
      END IF
      END
